#pragma once
// Turning what the user typed as a custom server into the origin text that is stored.

#include <string>
#include <string_view>

#include "trellis/result.h"

namespace quenlodar {

inline constexpr std::string_view kEnterAddressMessage = "Enter the server's address.";
inline constexpr std::string_view kNotWebAddressMessage = "That isn't a web address.";
inline constexpr std::string_view kNoServerNameMessage = "That address has no server name.";
inline constexpr std::string_view kUseHttpsMessage = "Use an https:// address.";

// Trims Unicode white space, puts "https://" in front when there is no "://", parses, and answers
// the origin: scheme "://" ASCII host [":" port], no path and no trailing slash. https only, or
// http on a loopback host. The failure is one of the four messages above.
trellis::Result<std::string> normalize_custom_url(std::string_view input);

}  // namespace quenlodar
