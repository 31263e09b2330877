#pragma once
// The URL pattern tokenizer: a pattern string as a list of tokens.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "whatwg/url_pattern.h"

namespace whatwg::detail {

enum class TokenType : std::uint8_t {
  Open,           // "{"
  Close,          // "}"
  Regexp,         // "(...)", the value without the parentheses
  Name,           // ":name", the value without the colon
  Char,           // any other code point
  EscapedChar,    // "\x", the value without the backslash
  OtherModifier,  // "?" or "+"
  Asterisk,       // "*"
  End,
  InvalidChar,  // only under the lenient policy
};

struct Token {
  TokenType type = TokenType::End;
  std::size_t index = 0;  // where the token starts in the input, in code points
  std::u32string value;
};

// Strict fails on the first malformed token; lenient turns it into an InvalidChar token.
enum class TokenizePolicy : std::uint8_t { Strict, Lenient };

// The list always ends with an End token.
Expected<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy);

// A code point that may start (first) or continue a group name: a JavaScript identifier's.
bool is_valid_name_code_point(char32_t c, bool first);

}  // namespace whatwg::detail
