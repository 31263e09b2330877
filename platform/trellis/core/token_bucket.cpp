/*
 * Limits a rate with tokens that refill by the time passed, up to the capacity; a take spends its
 * whole count or nothing.
 */
#include "trellis/token_bucket.h"

#include <algorithm>

namespace trellis {

bool TokenBucket::take(std::size_t count, Clock::time_point now) {
  // A `now` at or before `last_` adds nothing and does not move it back, so no span is credited
  // twice.
  if (started_ && now > last_) {
    const std::chrono::duration<double> passed = now - last_;
    tokens_ = std::min(capacity_, tokens_ + passed.count() * per_second_);
  }
  if (!started_ || now > last_) last_ = now;
  started_ = true;
  if (static_cast<double>(count) > tokens_) return false;
  tokens_ -= static_cast<double>(count);
  return true;
}

}  // namespace trellis
