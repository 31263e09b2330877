#pragma once
// The IPv4 and IPv6 address parsers and serializers.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace whatwg::detail {

// The "ends in a number checker" over an ASCII domain.
bool ends_in_a_number(std::string_view domain);
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
std::string serialize_ipv4(std::uint32_t address);

using Ipv6Address = std::array<std::uint16_t, 8>;
// Parses the text between the brackets.
std::optional<Ipv6Address> parse_ipv6(std::u32string_view input);
// Without brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace whatwg::detail
