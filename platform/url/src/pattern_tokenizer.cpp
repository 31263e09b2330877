/*
 * Splits a pattern string, already decoded to code points, into tokens with one forward scan. The
 * loop reads the code point at the current index, decides the token's kind from it, and relies on
 * adding a token to move the index on. Names and parenthesised groups look further ahead with a
 * second index before they commit. Errors go through one helper, which either ends the scan or
 * records an invalid token and lets it continue, depending on the policy.
 */
#include "pattern_tokenizer.h"

#include <unicode/uchar.h>

#include <optional>

namespace whatwg::detail {

namespace {

class Tokenizer {
 public:
  Tokenizer(std::u32string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  Expected<std::vector<Token>> run();

 private:
  // Does no bounds check: next_index_ must be below the input's size. Afterwards it points one
  // past code_point_.
  void next_code_point() { code_point_ = input_[next_index_++]; }
  void seek_and_next_code_point(std::size_t index) {
    next_index_ = index;
    next_code_point();
  }
  // Records index_ as the token's start, even where the value begins later, as it does after the
  // ":" of a name. Moving index_ to next_position is what advances the loop in run().
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                 std::size_t value_length) {
    tokens_.push_back(
        Token{type, index_, std::u32string(input_.substr(value_position, value_length))});
    index_ = next_position;
  }
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }
  void add_token(TokenType type) { add_token(type, next_index_, index_); }
  // Under the strict policy a malformed token fails the whole input.
  std::optional<Failure> tokenizing_error(std::size_t next_position, std::size_t value_position) {
    if (policy_ == TokenizePolicy::Strict) {
      return Failure{"invalid pattern syntax at code point " + std::to_string(value_position)};
    }
    add_token(TokenType::InvalidChar, next_position, value_position);
    return std::nullopt;
  }
  std::optional<Failure> regexp_token();

  const std::u32string_view input_;
  const TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t code_point_ = 0;
};

constexpr bool is_ascii(char32_t c) {
  return c < 0x80;
}

// A "(...)" group: balanced parentheses, ASCII only, and every inner group opened with "(?".
std::optional<Failure> Tokenizer::regexp_token() {
  // Entered with index_ at "(" and next_index_ just past it. Every error passes start, so under
  // the lenient policy only the "(" becomes invalid and its contents are tokenized afresh.
  std::size_t depth = 1;
  std::size_t position = next_index_;
  const std::size_t start = position;
  while (position < input_.size()) {
    seek_and_next_code_point(position);
    if (!is_ascii(code_point_) || (position == start && code_point_ == U'?')) {
      return tokenizing_error(start, index_);
    }
    if (code_point_ == U'\\') {
      if (position == input_.size() - 1) return tokenizing_error(start, index_);
      // Steps over the escaped code point, so "\)" does not close the group. Classes are not
      // tracked, so a ")" inside "[...]" does count as closing.
      next_code_point();
      if (!is_ascii(code_point_)) return tokenizing_error(start, index_);
      position = next_index_;
      continue;
    }
    if (code_point_ == U')') {
      if (--depth == 0) {
        position = next_index_;
        break;
      }
    } else if (code_point_ == U'(') {
      ++depth;
      if (position == input_.size() - 1) return tokenizing_error(start, index_);
      // The "?" is only peeked at: restoring next_index_ makes the next round read it as an
      // ordinary code point.
      const std::size_t temporary = next_index_;
      next_code_point();
      if (code_point_ != U'?') return tokenizing_error(start, index_);
      next_index_ = temporary;
    }
    position = next_index_;
  }
  if (depth != 0) return tokenizing_error(start, index_);
  // position is one past the closing ")". For "(ab)" at index 0, start is 1 and position 4, so the
  // length is 2; "()" gives 0 and is refused.
  const std::size_t length = position - start - 1;
  if (length == 0) return tokenizing_error(start, index_);
  add_token(TokenType::Regexp, position, start, length);
  return std::nullopt;
}

Expected<std::vector<Token>> Tokenizer::run() {
  while (index_ < input_.size()) {
    seek_and_next_code_point(index_);
    switch (code_point_) {
      case U'*':
        add_token(TokenType::Asterisk);
        continue;
      case U'+':
      case U'?':
        add_token(TokenType::OtherModifier);
        continue;
      case U'\\': {
        if (index_ == input_.size() - 1) {
          if (auto failure = tokenizing_error(next_index_, index_)) return std::move(*failure);
          continue;
        }
        const std::size_t escaped_index = next_index_;
        next_code_point();
        add_token(TokenType::EscapedChar, next_index_, escaped_index);
        continue;
      }
      case U'{':
        add_token(TokenType::Open);
        continue;
      case U'}':
        add_token(TokenType::Close);
        continue;
      case U':': {
        std::size_t position = next_index_;
        const std::size_t start = position;
        // Stops at the first code point that cannot belong to the name, leaving position on it. In
        // ":id/" start is 1 and position ends at 3, so the value is "id".
        while (position < input_.size()) {
          seek_and_next_code_point(position);
          if (!is_valid_name_code_point(code_point_, position == start)) break;
          position = next_index_;
        }
        if (position <= start) {
          if (auto failure = tokenizing_error(start, index_)) return std::move(*failure);
          continue;
        }
        add_token(TokenType::Name, position, start);
        continue;
      }
      case U'(':
        if (auto failure = regexp_token()) return std::move(*failure);
        continue;
      default:
        add_token(TokenType::Char);
        continue;
    }
  }
  // Here index_ equals the input's size, so the End token has an empty value; empty input yields
  // this token alone.
  add_token(TokenType::End, index_, index_);
  return std::move(tokens_);
}

}  // namespace

Expected<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

bool is_valid_name_code_point(char32_t c, bool first) {
  if (c == U'$') return true;
  const auto code_point = static_cast<UChar32>(c);
  // "_" needs naming only for the first position, as ID_Continue already contains it.
  if (first) return c == U'_' || u_hasBinaryProperty(code_point, UCHAR_ID_START);
  return c == 0x200C || c == 0x200D || u_hasBinaryProperty(code_point, UCHAR_ID_CONTINUE);
}

}  // namespace whatwg::detail
