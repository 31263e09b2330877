#pragma once
// The host parser and the host code point sets.

#include <optional>
#include <string_view>

#include "whatwg/url.h"

namespace whatwg::detail {

constexpr bool is_forbidden_host_code_point(char32_t c) {
  switch (c) {
    case 0x00:
    case U'\t':
    case U'\n':
    case U'\r':
    case U' ':
    case U'#':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'@':
    case U'[':
    case U'\\':
    case U']':
    case U'^':
    case U'|':
      return true;
    default:
      return false;
  }
}

constexpr bool is_forbidden_domain_code_point(char32_t c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == U'%' || c == 0x7F;
}

// The "host parser": is_opaque is true for URLs that are not special.
std::optional<Host> parse_host(std::u32string_view input, bool is_opaque);

}  // namespace whatwg::detail
