#pragma once
// The recent deaths of the window's web process. The window loads the service again after a
// death, but a page that kills its web process each time it loads would do so for ever: from the
// third death within a minute on, the window stays on the start page until the person asks.

#include <chrono>
#include <deque>

namespace quenlodar {

class WebProcessDeaths {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kTooMany = 3;
  static constexpr std::chrono::seconds kWithin{60};

  // Counts a death at `now`; true when it is the third or a later one within a minute, counting
  // back from `now`.
  bool again_and_again(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;  // within kWithin of the last death, oldest first
};

}  // namespace quenlodar
