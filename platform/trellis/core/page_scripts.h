#pragma once
// The page scripts as injected: the core script's placeholders replaced with this launch's values.

#include <string>
#include <string_view>

namespace trellis::gtk {

inline constexpr std::string_view kPlatformName = "linux";

// Replaces the quoted placeholders "__TRELLIS_LAUNCH_KEY__", "__TRELLIS_PLATFORM__" and
// "__TRELLIS_GLOBAL_API__" by JSON string literals of the key, the platform name and "true" or
// "false". Scripts without placeholders come back unchanged.
std::string prepare_page_script(std::string_view script, std::string_view launch_key,
                                bool global_page_api);

}  // namespace trellis::gtk
