#pragma once
// Waiting on conditions with a deadline, and showing that something does not happen.

#include <chrono>
#include <functional>
#include <thread>

namespace integration {

using namespace std::chrono_literals;

// True as soon as the condition holds; false when the limit passes first.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// True when the condition holds all through the period: for showing an absence.
inline bool throughout(const std::function<bool()>& condition, std::chrono::milliseconds period) {
  const auto deadline = std::chrono::steady_clock::now() + period;
  do {
    if (!condition()) return false;
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return condition();
}

}  // namespace integration
