#pragma once
// How often the program may start the desktop's handlers. A page can ask for launches without end
// (frames, script loops); a small burst goes through at once, then one an interval.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace trellis {

class LaunchLimit {
 public:
  using Clock = std::chrono::steady_clock;

  LaunchLimit(int burst, Clock::duration interval) : burst_(burst), interval_(interval) {}

  struct Verdict {
    bool admitted = false;
    // For a dropped launch: the line to write on standard error. At most one a second, so a page
    // cannot flood the log either; it counts the drops that went without a line of their own.
    std::optional<std::string> note;
  };

  // Counts the launch when it is admitted. Not thread-safe: callers hold their own lock.
  Verdict admit(Clock::time_point now);

 private:
  // The earliest time at which the bucket is full again (a token arrives every interval).
  std::optional<Clock::time_point> full_at_;
  int burst_;
  Clock::duration interval_;
  std::optional<Clock::time_point> next_note_;
  std::uint64_t unnoted_ = 0;
};

}  // namespace trellis
