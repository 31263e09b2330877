#pragma once
// Fatal failures: the message goes to standard error and the process aborts, without unwinding.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace trellis::gtk {

[[noreturn]] void fatal(std::string_view message);

// Runs `body` inside a C callback: an exception must not cross into C, so it is fatal.
template <class F>
decltype(auto) guard(const char* where, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    fatal(std::string(where) + ": " + e.what());
  } catch (...) {
    fatal(std::string(where) + ": unknown exception");
  }
}

}  // namespace trellis::gtk
