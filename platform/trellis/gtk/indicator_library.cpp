/*
 * Finds an indicator library at run time and turns its exported functions into a table of typed
 * pointers. The loader tries candidate names in order, noting why each one failed, and returns the
 * first complete table. The shared accessor runs it on first use, and later callers get the same
 * table.
 */
#include "indicator_library.h"

#include <dlfcn.h>

#include <array>
#include <string>

#include "trellis/fatal.h"
#include "trellis/shared_library.h"

namespace trellis::gtk {

std::span<const char* const> default_indicator_library_names() {
  static constexpr std::array<const char*, 4> kNames{
      "libayatana-appindicator3.so.1", "libappindicator3.so.1", "libayatana-appindicator3.so",
      "libappindicator3.so"};
  return kNames;
}

IndicatorLibrary load_indicator_library(std::span<const char* const> names) {
  LoadErrors errors;
  for (const char* name : names) {
    auto opened = SharedLibrary::open(name, RTLD_LAZY | RTLD_LOCAL);
    if (!opened) {
      errors.add(opened.error().message);
      continue;
    }
    auto& handle = opened.value();
    // A fresh table for each candidate, so that pointers bound from an incomplete library never
    // mix with those of the next.
    IndicatorLibrary library;
    if (handle.bind("app_indicator_new", library.create) &&
        handle.bind("app_indicator_set_status", library.set_status) &&
        handle.bind("app_indicator_set_menu", library.set_menu) &&
        handle.bind("app_indicator_set_icon_full", library.set_icon_full) &&
        handle.bind("app_indicator_set_icon_theme_path", library.set_icon_theme_path)) {
      // The returned pointers lead into the library's code, which must stay mapped after the
      // handle goes out of scope.
      std::move(handle).keep_loaded();
      return library;
    }
    errors.add(std::string(name) + ": a function of the indicator library is missing");
  }
  fatal("Failed to load ayatana-appindicator3 or appindicator3 dynamic library" + errors.text());
}

const IndicatorLibrary& indicator_library() {
  static const IndicatorLibrary library = load_indicator_library(default_indicator_library_names());
  return library;
}

}  // namespace trellis::gtk
