#pragma once

#include <string_view>

namespace quenlodar {

// The program's version text, shown to pages in the settings view and the page global.
inline constexpr std::string_view kAppVersion = "0.1.0";

}  // namespace quenlodar
