#pragma once
// How often the program may start the desktop's handlers. A page can ask for launches without end
// (frames, script loops); a small burst goes through at once, then one an interval.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "trellis/token_bucket.h"

namespace trellis {

class LaunchLimit {
 public:
  using Clock = TokenBucket::Clock;

  LaunchLimit(int burst, Clock::duration interval)
      : bucket_(burst, 1.0 / std::chrono::duration<double>(interval).count()) {}

  struct Verdict {
    bool admitted = false;
    // For a dropped launch: the line to write on standard error. At most one a second, so a page
    // cannot flood the log either; it counts the drops that went without a line of their own.
    std::optional<std::string> note;
  };

  // Counts the launch when it is admitted. Not thread-safe: callers hold their own lock.
  Verdict admit(Clock::time_point now);

 private:
  TokenBucket bucket_;
  std::optional<Clock::time_point> next_note_;
  std::uint64_t unnoted_ = 0;
};

}  // namespace trellis
