/*
 * Makes a random key as text: 16 bytes from the kernel's random source, encoded four bytes to five
 * characters, so 20 characters in all. Each call draws a new key, so a caller that needs the same
 * one again has to keep it. When the source fails, no key is returned.
 */
#include "trellis/launch_key.h"

#include "trellis/error_text.h"
#include "trellis/fatal.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace trellis {
namespace {

constexpr char kZ85Alphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
// The 85 digits and the terminating NUL.
static_assert(sizeof(kZ85Alphabet) == 86);

[[noreturn]] void random_source_failed(int error) {
  fatal(std::string("failed to read the launch key from the random source: ") + error_text(error));
}

}  // namespace

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    // The first byte is the most significant. 85^5 exceeds 2^32, so five digits hold any word:
    // bytes 0, 0, 0, 86 make 86 = 1 * 85 + 1, written "00011".
    std::uint32_t word = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                         (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char digits[5];
    for (int d = 4; d >= 0; --d) {
      digits[d] = kZ85Alphabet[word % 85];
      word /= 85;
    }
    text.append(digits, 5);
  }
  return text;
}

std::string launch_key() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may be interrupted by a signal or give fewer bytes than asked; the loop continues
  // after what is already filled.
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      random_source_failed(errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  // Holds a value because 16 is a multiple of 4.
  return *z85_encode(bytes);
}

}  // namespace trellis
