#pragma once
// The per-launch key of the command bridge: 16 random bytes in Z85 text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace trellis {

// Z85 (ZeroMQ RFC 32): each big-endian 32-bit word becomes five digits, most significant first.
// None when the length is not a multiple of 4.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

// A fresh 20-character key from the operating system's random source. A failing random source is
// fatal: the message goes to standard error and the process aborts.
std::string launch_key();

}  // namespace trellis
