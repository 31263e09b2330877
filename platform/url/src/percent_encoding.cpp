/*
 * Decides which bytes must be percent-encoded and applies or undoes that encoding on whole
 * strings. The byte sets are built by extending one another, and encoding asks for the chosen
 * set's verdict on each ASCII code point.
 */
#include "percent_encoding.h"

namespace whatwg::detail {

namespace {

bool in_c0_control_set(unsigned char b) {
  return b <= 0x1F || b > 0x7E;
}

bool in_query_set(unsigned char b) {
  return in_c0_control_set(b) || b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
}

bool in_path_set(unsigned char b) {
  return in_query_set(b) || b == '?' || b == '^' || b == '`' || b == '{' || b == '}';
}

bool in_userinfo_set(unsigned char b) {
  return in_path_set(b) || b == '/' || b == ':' || b == ';' || b == '=' || b == '@' ||
         (b >= '[' && b <= ']') || b == '|';
}

// The range from "$" to "&" brings in "%", which no smaller set has. Only Component therefore
// turns "%41" into "%2541"; the others leave it as it is.
bool in_component_set(unsigned char b) {
  return in_userinfo_set(b) || (b >= '$' && b <= '&') || b == '+' || b == ',';
}

}  // namespace

bool in_encode_set(unsigned char b, EncodeSet set) {
  switch (set) {
    case EncodeSet::C0Control:
      return in_c0_control_set(b);
    case EncodeSet::Fragment:
      return in_c0_control_set(b) || b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
    case EncodeSet::Query:
      return in_query_set(b);
    case EncodeSet::SpecialQuery:
      return in_query_set(b) || b == '\'';
    case EncodeSet::Path:
      return in_path_set(b);
    case EncodeSet::Userinfo:
      return in_userinfo_set(b);
    case EncodeSet::Component:
      return in_component_set(b);
  }
  // Reached only for a value outside the enumerators, where encoding the byte is the fallback.
  return true;
}

std::string utf8_percent_encode(std::u32string_view input, EncodeSet set) {
  std::string out;
  out.reserve(input.size());
  for (char32_t c : input) utf8_percent_encode(out, c, set);
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    // A "%" without two hex digits after it is copied as it stands. "%4A" gives 4 * 16 + 10 = 74,
    // "J". Output is not read again, so "%2541" becomes "%41".
    if (c == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace whatwg::detail
