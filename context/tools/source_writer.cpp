/*
 * Turns bytes into the text of C++ string literals; both entry points send each byte through
 * write_byte, so they share its escaping.
 */
#include "source_writer.h"

namespace {

void write_byte(std::ostream& out, std::uint8_t byte) {
  static constexpr char kOctal[] = "01234567";
  // '?' is escaped too, so no trigraph-like sequence is ever written.
  if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' && byte != '?') {
    out << static_cast<char>(byte);
  } else {
    // Byte 10 has the octal digits 0, 1 and 2, so it comes out as \012.
    out << '\\' << kOctal[(byte >> 6) & 7] << kOctal[(byte >> 3) & 7] << kOctal[byte & 7];
  }
}

}  // namespace

void write_string_literal(std::ostream& out, std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kLineBytes = 96;
  std::size_t on_line = 0;
  out << "\n    \"";
  for (std::uint8_t byte : bytes) {
    // Tested before the byte is written, so exactly 96 bytes make one literal with no empty one
    // after it.
    if (on_line == kLineBytes) {
      out << "\"\n    \"";
      on_line = 0;
    }
    write_byte(out, byte);
    ++on_line;
  }
  out << '"';
}

void write_quoted(std::ostream& out, std::string_view text) {
  out << '"';
  for (char c : text) write_byte(out, static_cast<std::uint8_t>(c));
  out << '"';
}
