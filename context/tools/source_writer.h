#pragma once
// Writes bytes as C++ string literals for generated sources.

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

// One or more adjacent string literals holding exactly `bytes` (plus the implicit terminating
// zero), broken into lines. Printable ASCII stays readable; every other byte is a three-digit octal
// escape, so a following digit can never join the escape.
void write_string_literal(std::ostream& out, std::span<const std::uint8_t> bytes);

// A short text as one string literal on one line, escaped as above.
void write_quoted(std::ostream& out, std::string_view text);

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
