#pragma once
// The percent-encode sets and the percent-encoding algorithms over UTF-8.

#include <string>
#include <string_view>

#include "code_points.h"

namespace whatwg::detail {

// Each set contains the one before it in this list, except Fragment, Query and SpecialQuery,
// which each add to C0Control (SpecialQuery to Query).
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo, Component };

// Whether a byte is in the set; every byte above 0x7E is in every set.
bool in_encode_set(unsigned char byte, EncodeSet set);

template <class Out>
void percent_encode_byte(Out& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

// "UTF-8 percent-encode" one code point, appending to a byte or code point string.
template <class Out>
void utf8_percent_encode(Out& out, char32_t c, EncodeSet set) {
  if (c < 0x80) {
    const auto byte = static_cast<unsigned char>(c);
    if (in_encode_set(byte, set)) {
      percent_encode_byte(out, byte);
    } else {
      out.push_back(static_cast<typename Out::value_type>(byte));
    }
    return;
  }
  std::string bytes;
  append_utf8(bytes, c);
  for (char b : bytes) percent_encode_byte(out, static_cast<unsigned char>(b));
}

std::string utf8_percent_encode(std::u32string_view input, EncodeSet set);

// "percent-decode" a byte sequence: %XX with two hex digits becomes that byte.
std::string percent_decode(std::string_view input);

}  // namespace whatwg::detail
