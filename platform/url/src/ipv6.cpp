/*
 * Converts IPv6 addresses between text and eight 16-bit pieces. The parser fills pieces from the
 * left, remembers where "::" stood, and moves the pieces after it to the end once the input is
 * used up. The serializer does the reverse, choosing one run of zeros to shorten.
 */
#include "code_points.h"
#include "ip_address.h"

namespace whatwg::detail {

std::optional<Ipv6Address> parse_ipv6(std::u32string_view input) {
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  auto c = [&] { return pointer < input.size() ? input[pointer] : kEof; };
  auto remaining_starts_with = [&](char32_t ch) {
    return pointer + 1 < input.size() && input[pointer + 1] == ch;
  };

  if (c() == U':') {
    if (!remaining_starts_with(U':')) return std::nullopt;
    pointer += 2;
    // The index steps past one piece that stays zero, so "::" always stands for at least one
    // piece; compress is the index of the first piece after it.
    compress = ++piece_index;
  }
  while (c() != kEof) {
    if (piece_index == 8) return std::nullopt;
    if (c() == U':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && is_ascii_hex_digit(c())) {
      value = value * 0x10 + hex_value(c());
      ++pointer;
      ++length;
    }
    if (c() == U'.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      // The digits before the dot were read as hexadecimal, so step back and read them again as
      // decimal.
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (c() != kEof) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (c() == U'.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (!is_ascii_digit(c())) return std::nullopt;
        while (is_ascii_digit(c())) {
          const unsigned number = c() - U'0';
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            // A second digit after a leading zero is refused, so "01" fails while "0" passes.
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        // Two decimal numbers share a piece: 1.2 gives 1 * 0x100 + 2 = 0x0102.
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (c() == U':') {
      ++pointer;
      // A single colon must be followed by something, so "1:" fails; in "1::" the second colon is
      // left for the next round.
      if (c() == kEof) return std::nullopt;
    } else if (c() != kEof) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Moves the pieces after "::" to the end, last one first. For "1::2", compress is 2 and one
    // piece follows, so address[2] is swapped with address[7], leaving zeros between.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  // Starting at 1 keeps a lone zero piece from being shortened, and the strict comparison below
  // keeps the earliest of equal runs.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > best_length) {
      best_length = end - i;
      compress = i;
    }
    i = end;
  }
  std::string out;
  bool ignore0 = false;
  constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t piece_index = 0; piece_index < 8; ++piece_index) {
    if (ignore0 && address[piece_index] == 0) continue;
    ignore0 = false;
    if (compress == piece_index) {
      // After an earlier piece its separating colon is already written, so one more completes the
      // "::".
      out += piece_index == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned piece = address[piece_index];
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Leading zeros are dropped, but the last digit is kept so that a zero piece prints as "0".
      if (leading && digit == 0 && shift != 0) continue;
      leading = false;
      out.push_back(kHex[digit]);
    }
    if (piece_index != 7) out.push_back(':');
  }
  return out;
}

}  // namespace whatwg::detail
