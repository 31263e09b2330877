#pragma once
// The window-state file: one object per window label with its saved geometry.

#include <cstddef>
#include <filesystem>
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

// The file is a few hundred bytes; one larger than this is damaged.
inline constexpr std::size_t kMaxFileSize = std::size_t{64} * 1024;

// The windows of the file at `path`; nothing when it is missing, damaged, larger than
// kMaxFileSize or not a regular file (a FIFO, a device, a folder).
SavedWindows read_saved_windows(const std::filesystem::path& path);

// Pretty JSON, keys in label order.
std::string serialize_saved_windows(const SavedWindows& windows);

}  // namespace trellis::window_state
