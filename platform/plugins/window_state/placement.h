#pragma once
// Where a restored window goes: its saved geometry fitted to the monitors there are now. No GTK
// here, so that the rules are tested without a display.

#include <optional>
#include <span>

#include "window_state_file.h"

namespace trellis::window_state {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Monitor {
  Rect geometry;
  Rect work_area;  // the geometry less panels and docks
};

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Placement {
  std::optional<Size> size;      // none: the window keeps the size it was built with
  std::optional<Rect> position;  // x and y only; none: the window is placed as usual
};

// The saved size, made no larger than the work area of the monitor the window goes to and no
// smaller than `minimum`; the saved position when `can_place` and the window, at its new size,
// still meets a monitor. `monitors` starts with the one a window without a position opens on.
Placement place_restored(const SavedWindow& saved, std::span<const Monitor> monitors, Size minimum,
                         bool can_place);

}  // namespace trellis::window_state
