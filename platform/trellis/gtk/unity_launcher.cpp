#include "unity_launcher.h"

#include <dlfcn.h>

namespace trellis::badge {

const UnityLauncher* UnityLauncher::load() {
  static const std::optional<UnityLauncher> loaded = []() -> std::optional<UnityLauncher> {
    // Never closed: the library registers GObject types, which cannot be unloaded.
    void* library = dlopen("libunity.so.9", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    UnityLauncher launcher;
    launcher.get_for_desktop_id_ = reinterpret_cast<GetForDesktopId>(
        dlsym(library, "unity_launcher_entry_get_for_desktop_id"));
    launcher.set_count_ =
        reinterpret_cast<SetCount>(dlsym(library, "unity_launcher_entry_set_count"));
    launcher.set_count_visible_ =
        reinterpret_cast<SetCountVisible>(dlsym(library, "unity_launcher_entry_set_count_visible"));
    if (launcher.get_for_desktop_id_ == nullptr || launcher.set_count_ == nullptr ||
        launcher.set_count_visible_ == nullptr) {
      return std::nullopt;
    }
    return launcher;
  }();
  return loaded ? &*loaded : nullptr;
}

UnityLauncher::Entry* UnityLauncher::entry_for(const std::string& desktop_id) const {
  return get_for_desktop_id_(desktop_id.c_str());
}

void UnityLauncher::set_count(Entry* entry, std::optional<std::int64_t> count) const {
  if (count) set_count_(entry, *count);
  set_count_visible_(entry, count ? 1 : 0);
}

}  // namespace trellis::badge
