#pragma once
#include <string>
#include <string_view>

namespace quenlodar {

// The window's initialization script: defines the frozen window.quenlodarDesktop with the
// program's version and platform.
std::string page_global_script(std::string_view version, std::string_view platform);

}  // namespace quenlodar
