#pragma once
// Waiting on a condition while the default main context dispatches what is due.

#include <glib.h>

#include <chrono>
#include <functional>

namespace test_support {

// Spins the default main context until `done` holds; false when `seconds` pass first.
inline bool spin_until(const std::function<bool()>& done, int seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

}  // namespace test_support
