#include "trellis/plugins/launch_limit.h"

#include <algorithm>

namespace trellis {

LaunchLimit::Verdict LaunchLimit::admit(Clock::time_point now) {
  // Each launch pushes full_at_ one interval later; a launch is admitted while full_at_ lies less
  // than `burst` intervals ahead, that is while a token is left.
  const Clock::time_point full_at = std::max(full_at_.value_or(now), now);
  if (full_at - now <= (burst_ - 1) * interval_) {
    full_at_ = full_at + interval_;
    return {true, std::nullopt};
  }
  if (next_note_ && now < *next_note_) {
    ++unnoted_;
    return {false, std::nullopt};
  }
  std::string note = "Dropped a launch of the desktop's handler: launches came too fast.";
  if (unnoted_ > 0) note += " " + std::to_string(unnoted_) + " more dropped before this one.";
  unnoted_ = 0;
  next_note_ = now + std::chrono::seconds(1);
  return {false, std::move(note)};
}

}  // namespace trellis
