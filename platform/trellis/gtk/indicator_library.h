#pragma once
// The desktop indicator library (libayatana-appindicator3, or the older libappindicator3), loaded
// at run time and called through function pointers declared here.

#include <gtk/gtk.h>

#include <span>

namespace trellis::gtk {

typedef struct _AppIndicator AppIndicator;  // a GObject

struct IndicatorLibrary {
  AppIndicator* (*create)(const char* id, const char* icon_name, int category) = nullptr;
  void (*set_status)(AppIndicator*, int status) = nullptr;
  void (*set_menu)(AppIndicator*, GtkMenu* menu) = nullptr;
  void (*set_icon_full)(AppIndicator*, const char* icon_name, const char* description) = nullptr;
  void (*set_icon_theme_path)(AppIndicator*, const char* path) = nullptr;

  static constexpr int kCategoryApplicationStatus = 0;
  static constexpr int kStatusActive = 1;
};

// The library names tried, in order.
std::span<const char* const> default_indicator_library_names();

// Loads the first of `names` that opens and has every function. When none does, that is fatal:
// "Failed to load ayatana-appindicator3 or appindicator3 dynamic library" and each load error.
IndicatorLibrary load_indicator_library(std::span<const char* const> names);

// The library, loaded once from the default names.
const IndicatorLibrary& indicator_library();

}  // namespace trellis::gtk
