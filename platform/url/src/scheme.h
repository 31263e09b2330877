#pragma once
// The special schemes and their default ports.

#include <string_view>

namespace whatwg::detail {

bool is_special_scheme(std::string_view scheme);

}  // namespace whatwg::detail
