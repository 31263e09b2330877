#include "indicator_library.h"

#include <dlfcn.h>

#include <array>
#include <string>

#include "fatal.h"

namespace trellis::gtk {
namespace {

template <class F>
bool bind(void* handle, const char* symbol, F& target) {
  target = reinterpret_cast<F>(dlsym(handle, symbol));
  return target != nullptr;
}

}  // namespace

std::span<const char* const> default_indicator_library_names() {
  static constexpr std::array<const char*, 4> kNames{
      "libayatana-appindicator3.so.1", "libappindicator3.so.1", "libayatana-appindicator3.so",
      "libappindicator3.so"};
  return kNames;
}

IndicatorLibrary load_indicator_library(std::span<const char* const> names) {
  std::string errors;
  for (const char* name : names) {
    void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* error = dlerror();
      errors += '\n';
      errors += error != nullptr ? error : name;
      continue;
    }
    IndicatorLibrary library;
    if (bind(handle, "app_indicator_new", library.create) &&
        bind(handle, "app_indicator_set_status", library.set_status) &&
        bind(handle, "app_indicator_set_menu", library.set_menu) &&
        bind(handle, "app_indicator_set_icon_full", library.set_icon_full) &&
        bind(handle, "app_indicator_set_icon_theme_path", library.set_icon_theme_path)) {
      return library;  // the handle stays open for the life of the process
    }
    errors += '\n';
    errors += std::string(name) + ": a function of the indicator library is missing";
    dlclose(handle);
  }
  fatal("Failed to load ayatana-appindicator3 or appindicator3 dynamic library" + errors);
}

const IndicatorLibrary& indicator_library() {
  static const IndicatorLibrary library = load_indicator_library(default_indicator_library_names());
  return library;
}

}  // namespace trellis::gtk
