#pragma once
// Waiting on conditions with a deadline, and showing that something does not happen.

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

using namespace std::chrono_literals;

// True as soon as the condition holds; false when the limit passes first. Between two looks the
// thread sleeps `step`.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                       std::chrono::milliseconds step = 50ms) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(step);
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

}  // namespace test_support
