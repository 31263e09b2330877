/*
 * Admits a launch when the bucket has a token; otherwise it counts the drop silently or returns a
 * note that includes the count.
 */
#include "trellis/plugins/launch_limit.h"

namespace trellis {

LaunchLimit::Verdict LaunchLimit::admit(Clock::time_point now) {
  if (bucket_.take(1, now)) return {true, std::nullopt};
  // Drops at 0, 0.3 and 0.6 seconds give one note; the next, at 1.2 seconds, mentions 2 more.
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
