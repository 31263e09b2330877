/*
 * Finds libunity at run time and uses three of its functions to put a count on a dock's launcher
 * entry. load() comes first, since the other two methods call through the pointers it binds.
 */
#include "unity_launcher.h"

#include <dlfcn.h>

#include "trellis/shared_library.h"

namespace trellis::badge {

const UnityLauncher* UnityLauncher::load() {
  // Runs once and remembers failure too: a library installed later is not noticed by this process.
  static const std::optional<UnityLauncher> loaded = []() -> std::optional<UnityLauncher> {
    // Never closed: the library registers GObject types, which cannot be unloaded.
    auto opened = SharedLibrary::open("libunity.so.9", RTLD_NOW | RTLD_LOCAL);
    if (!opened) return std::nullopt;
    auto* library = &opened.value();
    UnityLauncher launcher;
    bool bound =
        library->bind("unity_launcher_entry_get_for_desktop_id", launcher.get_for_desktop_id_) &&
        library->bind("unity_launcher_entry_set_count", launcher.set_count_) &&
        library->bind("unity_launcher_entry_set_count_visible", launcher.set_count_visible_);
    std::move(*library).keep_loaded();
    if (!bound) return std::nullopt;
    return launcher;
  }();
  return loaded ? &*loaded : nullptr;
}

UnityLauncher::Entry* UnityLauncher::entry_for(const std::string& desktop_id) const {
  return get_for_desktop_id_(desktop_id.c_str());
}

void UnityLauncher::set_count(Entry* entry, std::optional<std::int64_t> count) const {
  // Tests presence, not value: a count of 0 is set and shown, while none hides the badge and
  // leaves the old number.
  if (count) set_count_(entry, *count);
  set_count_visible_(entry, count ? 1 : 0);
}

}  // namespace trellis::badge
