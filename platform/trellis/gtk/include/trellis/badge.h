#pragma once
// The launcher badge: the plugin "window" serves "plugin:window|set_badge_count" with
// {label, value}, where value is a count from 0 up (0 clears) or null/absent to clear. The count is
// shown on the program's launcher entry, "<program file name>.desktop", through libunity when it
// is installed; without it the command succeeds and shows nothing. The plugin serves no other
// command of the window group: those answer that they are not available.

#include <memory>

#include "trellis/plugin.h"

namespace trellis {

std::unique_ptr<Plugin> window_badge_plugin();

}  // namespace trellis
