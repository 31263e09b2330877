#pragma once
// The window-state file: one object per window label with its saved geometry.

#include <map>
#include <string>
#include <string_view>

namespace trellis::window_state {

struct SavedWindow {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

using SavedWindows = std::map<std::string, SavedWindow>;

// The windows of the file's text. A damaged file gives nothing; an entry of the wrong shape is
// left out.
SavedWindows parse_saved_windows(std::string_view text);

// Pretty JSON, keys in label order.
std::string serialize_saved_windows(const SavedWindows& windows);

}  // namespace trellis::window_state
