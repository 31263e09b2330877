#pragma once
// The window-state facility: restores each window's geometry when it is created and saves it when
// the event loop ends, in a JSON file in the application's configuration folder.

#include <cstdint>
#include <memory>
#include <string>

#include "trellis/plugin.h"

namespace trellis {

enum StateFlag : std::uint8_t {
  kStateSize = 1 << 0,
  kStatePosition = 1 << 1,
  kStateMaximized = 1 << 2,
  kStateVisible = 1 << 3,
  kStateDecorations = 1 << 4,
  kStateFullscreen = 1 << 5,
  kStateAll = 0x3f,
};

struct WindowStateOptions {
  std::string file_name = ".window-state.json";
  std::uint8_t flags = kStateAll;  // the aspects restored
};

// The plugin "window-state".
std::unique_ptr<Plugin> window_state_plugin(WindowStateOptions options = {});

}  // namespace trellis
