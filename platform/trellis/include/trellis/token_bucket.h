#pragma once
// A token bucket: `capacity` tokens at first, `per_second` back each second up to the capacity. It
// lets a small burst through at once, then a steady rate. Not thread-safe: callers hold a lock.

#include <chrono>
#include <cstddef>

namespace trellis {

class TokenBucket {
 public:
  using Clock = std::chrono::steady_clock;

  TokenBucket(double capacity, double per_second)
      : capacity_(capacity), per_second_(per_second), tokens_(capacity) {}

  // Takes `count` tokens when there are that many; false, taking none, when not.
  bool take(std::size_t count, Clock::time_point now);

 private:
  double capacity_;
  double per_second_;
  double tokens_;
  bool started_ = false;
  Clock::time_point last_{};
};

}  // namespace trellis
