#include "placement.h"

#include <algorithm>
#include <cstdint>

namespace trellis::window_state {
namespace {

// The area two rectangles share, in 64 bits: saved values may be as large as an int holds.
std::int64_t overlap(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                     const Rect& area) {
  const std::int64_t left = std::max(x, std::int64_t{area.x});
  const std::int64_t right = std::min(x + width, std::int64_t{area.x} + area.width);
  const std::int64_t top = std::max(y, std::int64_t{area.y});
  const std::int64_t bottom = std::min(y + height, std::int64_t{area.y} + area.height);
  if (right <= left || bottom <= top) return 0;
  return (right - left) * (bottom - top);
}

// The monitor that shows most of the rectangle; none when it is off every monitor.
const Monitor* most_of(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                       std::span<const Monitor> monitors) {
  const Monitor* best = nullptr;
  std::int64_t best_area = 0;
  for (const auto& monitor : monitors) {
    const auto area = overlap(x, y, width, height, monitor.geometry);
    if (area > best_area) {
      best = &monitor;
      best_area = area;
    }
  }
  return best;
}

Size fit(const SavedWindow& saved, const Monitor* monitor, Size minimum) {
  Size size{saved.width, saved.height};
  if (monitor != nullptr) {
    size.width = std::min(size.width, monitor->work_area.width);
    size.height = std::min(size.height, monitor->work_area.height);
  }
  return {std::max(size.width, minimum.width), std::max(size.height, minimum.height)};
}

}  // namespace

Placement place_restored(const SavedWindow& saved, std::span<const Monitor> monitors, Size minimum,
                         bool can_place) {
  Placement placement;
  const bool has_size = saved.width > 0 && saved.height > 0;
  const Monitor* target = nullptr;
  if (can_place) {
    target =
        most_of(saved.x, saved.y, std::max(saved.width, 1), std::max(saved.height, 1), monitors);
    if (target != nullptr) {
      const Size size = has_size ? fit(saved, target, minimum) : Size{1, 1};
      // A huge saved size can reach a monitor from far away; the window's real size cannot.
      if (most_of(saved.x, saved.y, size.width, size.height, monitors) != nullptr) {
        placement.position = Rect{saved.x, saved.y, 0, 0};
      } else {
        target = nullptr;
      }
    }
  }
  if (target == nullptr && !monitors.empty()) target = &monitors.front();
  if (has_size) placement.size = fit(saved, target, minimum);
  return placement;
}

}  // namespace trellis::window_state
