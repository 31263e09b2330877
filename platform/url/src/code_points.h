#pragma once
// Code point predicates and UTF-8 conversion shared by the parser's parts.

#include <string>
#include <string_view>

namespace whatwg::detail {

using CodePoints = std::u32string;

// Stands for the standard's EOF code point: past the end of the input.
inline constexpr char32_t kEof = 0xFFFFFFFF;

constexpr bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}
constexpr bool is_ascii_upper_alpha(char32_t c) {
  return c >= U'A' && c <= U'Z';
}
constexpr bool is_ascii_lower_alpha(char32_t c) {
  return c >= U'a' && c <= U'z';
}
constexpr bool is_ascii_alpha(char32_t c) {
  return is_ascii_upper_alpha(c) || is_ascii_lower_alpha(c);
}
constexpr bool is_ascii_alphanumeric(char32_t c) {
  return is_ascii_alpha(c) || is_ascii_digit(c);
}
constexpr bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}
constexpr char32_t ascii_lowercase(char32_t c) {
  return is_ascii_upper_alpha(c) ? c + 0x20 : c;
}
constexpr bool is_c0_control(char32_t c) {
  return c <= 0x1F;
}
constexpr bool is_c0_control_or_space(char32_t c) {
  return is_c0_control(c) || c == U' ';
}
constexpr bool is_ascii_tab_or_newline(char32_t c) {
  return c == U'\t' || c == U'\n' || c == U'\r';
}
// Value of an ASCII hex digit; the caller has checked it is one.
constexpr unsigned hex_value(char32_t c) {
  if (is_ascii_digit(c)) return c - U'0';
  return (ascii_lowercase(c) - U'a') + 10;
}

// The UTF-8 decoder of the Encoding Standard, without BOM sniffing: every malformed
// sequence (a maximal invalid subpart) becomes one U+FFFD.
CodePoints utf8_decode(std::string_view bytes);
void append_utf8(std::string& out, char32_t c);
std::string utf8_encode(std::u32string_view code_points);

}  // namespace whatwg::detail
