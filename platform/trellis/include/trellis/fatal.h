#pragma once
// Fatal failures: the message goes to standard error and the process aborts, without unwinding.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace trellis {

[[noreturn]] void fatal(std::string_view message);

// Runs `body` inside a C callback: an exception must not cross into C, so it is fatal and the
// message reads "<where>: <what>".
template <class F>
decltype(auto) guard(std::string_view where, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    fatal(std::string(where) + ": " + e.what());
  } catch (...) {
    fatal(std::string(where) + ": unknown exception");
  }
}

}  // namespace trellis
