/*
 * Converts between pattern strings and part lists. Parsing decodes and tokenises the string, then
 * PatternParser walks the tokens once, gathering fixed text in a buffer that is turned into a part
 * whenever a group or the end follows. generate_pattern_string goes the other way and adds braces,
 * escapes or a longer spelling where plain output would parse as something else. Both directions
 * rely on generate_segment_wildcard_regexp giving the same text for the same options.
 */
#include "pattern_parser.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "code_points.h"
#include "pattern_tokenizer.h"

namespace whatwg::detail {

std::string modifier_string(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::None:
      return "";
    case PartModifier::Optional:
      return "?";
    case PartModifier::ZeroOrMore:
      return "*";
    case PartModifier::OneOrMore:
      return "+";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

namespace {

// Gives kEof for empty text, so callers need no check of their own.
char32_t first_code_point(std::string_view text) {
  const CodePoints decoded = utf8_decode(text);
  return decoded.empty() ? kEof : decoded.front();
}

// Serves for a single run. `tokens_` is const, so the token pointers handed out by the try_consume
// methods stay valid throughout, and `index_` only moves forward. `pending_fixed_value_` holds
// text not yet encoded that belongs after the last entry of `parts_`.
class PatternParser {
 public:
  PatternParser(std::vector<Token> tokens, const PatternOptions& options, EncodingCallback encode)
      : tokens_(std::move(tokens)),
        encode_(encode),
        segment_wildcard_regexp_(generate_segment_wildcard_regexp(options)),
        prefix_code_point_(options.prefix) {}

  Expected<std::vector<Part>> run();

 private:
  // On a mismatch nothing is consumed, so callers can try one type after another. There is no
  // bounds check: `index_` must be below the token count.
  const Token* try_consume(TokenType type) {
    // The list ends with an End token, which is never consumed past.
    const Token& token = tokens_[index_];
    if (token.type != type) return nullptr;
    ++index_;
    return &token;
  }
  const Token* try_consume_modifier() {
    const Token* token = try_consume(TokenType::OtherModifier);
    return token != nullptr ? token : try_consume(TokenType::Asterisk);
  }
  // After a name an asterisk is left alone, since it is then the modifier: ":a*" is a repeated
  // group, while a lone "*" is a wildcard.
  const Token* try_consume_regexp_or_wildcard(const Token* name) {
    const Token* token = try_consume(TokenType::Regexp);
    if (name == nullptr && token == nullptr) token = try_consume(TokenType::Asterisk);
    return token;
  }
  std::string consume_text() {
    std::string result;
    for (;;) {
      const Token* token = try_consume(TokenType::Char);
      if (token == nullptr) token = try_consume(TokenType::EscapedChar);
      if (token == nullptr) return result;
      result += utf8_encode(token->value);
    }
  }
  std::optional<Failure> maybe_add_part_from_pending_fixed_value();
  std::optional<Failure> add_part(const std::string& prefix, const Token* name,
                                  const Token* regexp_or_wildcard, const std::string& suffix,
                                  const Token* modifier);
  bool is_duplicate_name(std::string_view name) const {
    return std::any_of(parts_.begin(), parts_.end(),
                       [&](const Part& part) { return part.name == name; });
  }

  const std::vector<Token> tokens_;
  const EncodingCallback encode_;
  const std::string segment_wildcard_regexp_;
  // A view into the caller's options, whose text must outlive the parser.
  const std::string_view prefix_code_point_;
  std::vector<Part> parts_;
  std::string pending_fixed_value_;
  std::size_t index_ = 0;
  std::size_t next_numeric_name_ = 0;
};

// Encodes the gathered text in one piece, so "{a}b" reaches the callback as "ab". An empty buffer
// adds no part, which makes it harmless to call this twice in a row.
std::optional<Failure> PatternParser::maybe_add_part_from_pending_fixed_value() {
  if (pending_fixed_value_.empty()) return std::nullopt;
  Expected<std::string> encoded = encode_(pending_fixed_value_);
  if (!encoded) return Failure{encoded.error()};
  pending_fixed_value_.clear();
  parts_.push_back(Part{PartType::FixedText, PartModifier::None, std::move(*encoded), {}, {}, {}});
  return std::nullopt;
}

// The two group tokens decide the kind of part: a name alone is a segment wildcard, an expression
// alone gets a number as its name, both together make a named expression, and neither means fixed
// text.
std::optional<Failure> PatternParser::add_part(const std::string& prefix, const Token* name_token,
                                               const Token* regexp_or_wildcard,
                                               const std::string& suffix,
                                               const Token* modifier_token) {
  PartModifier modifier = PartModifier::None;
  if (modifier_token != nullptr) {
    if (modifier_token->value == U"?") modifier = PartModifier::Optional;
    if (modifier_token->value == U"*") modifier = PartModifier::ZeroOrMore;
    if (modifier_token->value == U"+") modifier = PartModifier::OneOrMore;
  }
  // "{text}" with no group and no modifier joins the fixed text around it.
  if (name_token == nullptr && regexp_or_wildcard == nullptr && modifier == PartModifier::None) {
    // The suffix can be ignored: with no group in between, the first consume_text in run has
    // already taken all the text.
    pending_fixed_value_ += prefix;
    return std::nullopt;
  }
  // Earlier text must become a part first to keep the order: "a{b}?" gives "a", then an optional
  // "b".
  if (auto failure = maybe_add_part_from_pending_fixed_value()) return failure;
  if (name_token == nullptr && regexp_or_wildcard == nullptr) {
    // "{text}?": fixed text of its own, with the modifier.
    if (prefix.empty()) return std::nullopt;
    Expected<std::string> encoded = encode_(prefix);
    if (!encoded) return Failure{encoded.error()};
    parts_.push_back(Part{PartType::FixedText, modifier, std::move(*encoded), {}, {}, {}});
    return std::nullopt;
  }

  std::string regexp_value;
  if (regexp_or_wildcard == nullptr) {
    regexp_value = segment_wildcard_regexp_;
  } else if (regexp_or_wildcard->type == TokenType::Asterisk) {
    regexp_value = kFullWildcardRegexp;
  } else {
    regexp_value = utf8_encode(regexp_or_wildcard->value);
  }
  // A regular expression that equals a wildcard's is that wildcard.
  PartType type = PartType::Regexp;
  if (regexp_value == segment_wildcard_regexp_) {
    type = PartType::SegmentWildcard;
    // The type and the options are enough to build the expression again, so it is not stored.
    regexp_value.clear();
  } else if (regexp_value == kFullWildcardRegexp) {
    type = PartType::FullWildcard;
    regexp_value.clear();
  }

  std::string name;
  if (name_token != nullptr) {
    name = utf8_encode(name_token->value);
  } else {
    name = std::to_string(next_numeric_name_++);
  }
  if (is_duplicate_name(name)) return Failure{"duplicate group name \"" + name + "\""};

  Expected<std::string> encoded_prefix = encode_(prefix);
  if (!encoded_prefix) return Failure{encoded_prefix.error()};
  Expected<std::string> encoded_suffix = encode_(suffix);
  if (!encoded_suffix) return Failure{encoded_suffix.error()};
  parts_.push_back(Part{type, modifier, std::move(regexp_value), std::move(name),
                        std::move(*encoded_prefix), std::move(*encoded_suffix)});
  return std::nullopt;
}

// With "/" as prefix code point, "/foo/:id" first gathers "/foo" character by character. The
// second "/" is consumed together with the name after it, so "/foo" becomes a fixed part and "/"
// the prefix of group "id".
Expected<std::vector<Part>> PatternParser::run() {
  while (index_ < tokens_.size()) {
    const Token* char_token = try_consume(TokenType::Char);
    const Token* name_token = try_consume(TokenType::Name);
    const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
    if (name_token != nullptr || regexp_or_wildcard != nullptr) {
      // A group: the character before it is its prefix when it is the component's prefix code
      // point, and fixed text otherwise.
      std::string prefix;
      if (char_token != nullptr) prefix = utf8_encode(char_token->value);
      // When the options have no prefix, as for host names, the character always goes to the fixed
      // text.
      if (!prefix.empty() && prefix != prefix_code_point_) {
        pending_fixed_value_ += prefix;
        prefix.clear();
      }
      if (auto failure = maybe_add_part_from_pending_fixed_value()) return std::move(*failure);
      const Token* modifier = try_consume_modifier();
      if (auto failure = add_part(prefix, name_token, regexp_or_wildcard, "", modifier))
        return std::move(*failure);
      continue;
    }
    const Token* fixed_token = char_token;
    // An escaped character is tried only after the group check, so it never becomes a prefix: in
    // "\/:id" the slash is fixed text.
    if (fixed_token == nullptr) fixed_token = try_consume(TokenType::EscapedChar);
    if (fixed_token != nullptr) {
      pending_fixed_value_ += utf8_encode(fixed_token->value);
      continue;
    }
    if (try_consume(TokenType::Open) != nullptr) {
      // Inside braces all text before the group is its prefix, whatever the characters. One group
      // is the limit: in "{:a:b}" the second name stands where the closing brace is needed, and
      // parsing fails.
      std::string prefix = consume_text();
      name_token = try_consume(TokenType::Name);
      regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
      std::string suffix = consume_text();
      if (try_consume(TokenType::Close) == nullptr) return Failure{"a \"{\" group is not closed"};
      const Token* modifier = try_consume_modifier();
      if (auto failure = add_part(prefix, name_token, regexp_or_wildcard, suffix, modifier))
        return std::move(*failure);
      continue;
    }
    if (auto failure = maybe_add_part_from_pending_fixed_value()) return std::move(*failure);
    // Whatever is left here other than the end has no meaning at this place, such as the "+" in
    // "a+". The token was not consumed, so the message can still name it.
    if (try_consume(TokenType::End) == nullptr) {
      return Failure{"unexpected \"" + utf8_encode(tokens_[index_].value) + "\" in pattern"};
    }
  }
  // A member is not moved implicitly on return; the list would be copied otherwise.
  return std::move(parts_);
}

}  // namespace

Expected<std::vector<Part>> parse_pattern_string(std::string_view input,
                                                 const PatternOptions& options,
                                                 EncodingCallback encode) {
  Expected<std::vector<Token>> tokens = tokenize(utf8_decode(input), TokenizePolicy::Strict);
  if (!tokens) return Failure{tokens.error()};
  return PatternParser(std::move(*tokens), options, encode).run();
}

// The delimiter "/" gives "[^\/]+?". An empty delimiter gives "[^]+?", which in JavaScript syntax
// matches any characters.
std::string generate_segment_wildcard_regexp(const PatternOptions& options) {
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

// Every part other than fixed text must have a name that is not empty, because its first character
// is read; add_part sees to that.
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
  std::string result;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        result += escape_pattern_string(part.value);
      } else {
        result += "{" + escape_pattern_string(part.value) + "}" + modifier_string(part.modifier);
      }
      continue;
    }
    const bool custom_name = !is_ascii_digit(static_cast<unsigned char>(part.name.front()));
    // Without braces, run would take only the component's prefix code point as a prefix and would
    // read a suffix as separate fixed text.
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // ":name" followed by text that could continue the name, or by a numbered group, would read
    // as a different pattern without braces.
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == PartModifier::None && next != nullptr && next->prefix.empty() &&
        next->suffix.empty()) {
      if (next->type == PartType::FixedText) {
        // Group "a" before the text "b" is written "{:a}b", as ":ab" would be a group named "ab".
        needs_grouping = is_valid_name_code_point(first_code_point(next->value), false);
      } else {
        // ":a" directly before "(x)" would read as one group "a" with the expression x.
        needs_grouping = is_ascii_digit(static_cast<unsigned char>(next->name.front()));
      }
    }
    // Fixed text "/" before a group without a prefix is written "/{:id}" in a path; "/:id" would
    // turn the slash into the group's prefix.
    if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
        previous->type == PartType::FixedText && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.back() == options.prefix.front()) {
      needs_grouping = true;
    }
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::Regexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      // Parsing compares this text with the segment wildcard's expression and so gets the same
      // part type back.
      result += "(" + generate_segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::FullWildcard) {
      // A "*" directly after a group without a modifier would be read as that group's modifier, so
      // two wildcards in a row become "*(.*)". A named wildcard needs the long form for the same
      // reason.
      if (!custom_name &&
          (previous == nullptr || previous->type == PartType::FixedText ||
           previous->modifier != PartModifier::None || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(" + std::string(kFullWildcardRegexp) + ")";
      }
    }
    // The backslash ends the name: group "a" with the suffix "b" is written "{:a\b}".
    if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(first_code_point(part.suffix), false)) {
      result += "\\";
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    result += modifier_string(part.modifier);
  }
  return result;
}

// Working byte by byte is fine for UTF-8, since the characters looked for are ASCII and never
// occur inside a longer sequence.
std::string escape_pattern_string(std::string_view input) {
  std::string result;
  for (char c : input) {
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

// The set differs from the pattern one: "a.b:c" becomes "a\.b:c" here and "a.b\:c" there.
std::string escape_regexp_string(std::string_view input) {
  std::string result;
  for (char c : input) {
    if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

}  // namespace whatwg::detail
