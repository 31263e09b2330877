#pragma once
// The launcher badge of Unity-style docks (Ubuntu's dock, Plank, Dash to Dock, KDE's task manager)
// through libunity, loaded at run time when it is installed: the program neither links it nor
// needs it.

#include <cstdint>
#include <optional>
#include <string>

namespace trellis::badge {

class UnityLauncher {
 public:
  // The library, loaded on the first call; none when it is not installed or lacks a function.
  static const UnityLauncher* load();

  struct Entry;

  // The launcher entry of `desktop_id`; the caller keeps it for the life of the process, as the
  // library does. Main thread only, like the calls below.
  Entry* entry_for(const std::string& desktop_id) const;

  // Shows `count` on the entry, or no count.
  void set_count(Entry* entry, std::optional<std::int64_t> count) const;

 private:
  using GetForDesktopId = Entry* (*)(const char*);
  using SetCount = void (*)(Entry*, std::int64_t);
  using SetCountVisible = void (*)(Entry*, int);

  GetForDesktopId get_for_desktop_id_ = nullptr;
  SetCount set_count_ = nullptr;
  SetCountVisible set_count_visible_ = nullptr;
};

}  // namespace trellis::badge
