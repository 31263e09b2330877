#pragma once
#include <string_view>

namespace quenlodar {

// Writes "message: error" to standard error and aborts: nothing is unwound, nothing cleaned up.
[[noreturn]] void fatal(std::string_view message, std::string_view error);

}  // namespace quenlodar
