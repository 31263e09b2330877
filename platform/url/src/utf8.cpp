/*
 * Converts between UTF-8 bytes and code points. Decoding never rejects its input: malformed bytes
 * become U+FFFD, and a partly read sequence lives in a few locals that return to their start
 * values before the next lead byte. Encoding picks one to four bytes by the code point's size.
 */
#include "code_points.h"

namespace whatwg::detail {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}

CodePoints utf8_decode(std::string_view bytes) {
  CodePoints out;
  out.reserve(bytes.size());
  char32_t code_point = 0;
  int bytes_needed = 0;
  int bytes_seen = 0;
  unsigned lower = 0x80;
  unsigned upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(bytes[i]);
    if (bytes_needed == 0) {
      if (byte <= 0x7F) {
        out.push_back(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        bytes_needed = 1;
        code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // give a surrogate.
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        bytes_needed = 2;
        code_point = byte & 0x0F;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        // Likewise F0 needs 90 or more to avoid overlong forms, and F4 at most 8F to stay within
        // U+10FFFF.
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        bytes_needed = 3;
        code_point = byte & 0x07;
      } else {
        out.push_back(kReplacement);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      // The sequence broke off: replace what was read and read this byte afresh.
      code_point = 0;
      bytes_needed = 0;
      bytes_seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.push_back(kReplacement);
      // Cancels the loop's increment, so E2 41 yields U+FFFD and then "A"; i is at least 1 here,
      // since a lead byte came before.
      --i;
      continue;
    }
    // The narrowed range applies to the second byte only.
    lower = 0x80;
    upper = 0xBF;
    // E2 82 AC goes 0x2, 0x82, 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3F);
    if (++bytes_seen == bytes_needed) {
      out.push_back(code_point);
      code_point = 0;
      bytes_needed = 0;
      bytes_seen = 0;
    }
  }
  // Input that ends inside a sequence gives one U+FFFD for the whole fragment.
  if (bytes_needed != 0) out.push_back(kReplacement);
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8_encode(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) append_utf8(out, c);
  return out;
}

}  // namespace whatwg::detail
