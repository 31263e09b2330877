/*
 * Keeps a sliding window of death times: those sixty seconds old or more leave before the new one
 * is counted.
 */
#include "lib/web_process_deaths.h"

namespace quenlodar {

bool WebProcessDeaths::again_and_again(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= kWithin) recent_.pop_front();
  recent_.push_back(now);
  return recent_.size() >= kTooMany;
}

}  // namespace quenlodar
