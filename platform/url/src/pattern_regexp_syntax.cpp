/*
 * Rewrites a regular expression in one left-to-right pass, copying what can stay, respelling some
 * escapes and empty classes, and stopping at the first construct it refuses. The main loop
 * dispatches on each character and hands escapes, classes, group openings and braces to helpers,
 * which share one read position and one output string and return a failure or nothing. A separate
 * scan first counts the capturing groups, so that a back-reference can be checked before its group
 * is reached. Between steps the translator remembers whether a quantifier may follow and which
 * kinds of group are open.
 */
#include "pattern_regexp_syntax.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace whatwg::detail {

namespace {

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Callers check the digits first and pass at most six significant ones, so the value fits in 32
// bits. Setting bit 0x20 folds a letter to lower case: "4F" gives 4, then 4 * 16 + 15 = 79.
unsigned long hex_value(std::string_view digits) {
  unsigned long value = 0;
  for (char c : digits) {
    value = value * 16 + static_cast<unsigned long>(is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return value;
}

// One pass over the source, writing the translation as it goes.
class RegexpTranslator {
 public:
  explicit RegexpTranslator(std::string_view source) : source_(source) {}

  Expected<TranslatedRegexp> run();

 private:
  bool at_end() const { return position_ >= source_.size(); }
  // Yields '\0' past the end, a value that no test in this class looks for, so lookahead needs no
  // bounds check of its own.
  char peek(std::size_t ahead = 0) const {
    return position_ + ahead < source_.size() ? source_[position_ + ahead] : '\0';
  }
  // The message quotes the whole source, not the offset, so callers need not add the expression
  // themselves.
  Failure error(std::string_view what) const {
    return Failure{"invalid regular expression /" + std::string(source_) +
                   "/: " + std::string(what)};
  }
  std::optional<Failure> escape(bool in_class);
  std::optional<Failure> character_class();
  std::optional<Failure> group_open();
  std::optional<Failure> quantifier_braces();
  std::optional<Failure> code_unit_escape(std::string_view digits, std::size_t consumed);
  std::size_t count_capturing_groups() const;

  const std::string_view source_;
  std::string out_;
  std::size_t position_ = 0;
  // Per open group: whether it is a lookahead, which may not be repeated.
  std::vector<bool> open_groups_;
  // The total for the whole source, set by run() before the pass starts, so "\1(a)" is accepted
  // although its group comes later.
  std::size_t capturing_groups_ = 0;
  bool has_back_reference_ = false;
  // Whether the last thing read was an atom a quantifier may follow.
  bool quantifiable_ = false;
};

// Skips the character after a backslash and treats "(" inside a class as literal. "(?" is not
// counted either: it opens a non-capturing group, a lookahead, or something group_open() rejects.
// So "(a)(?:b)[(]\(" gives 1.
std::size_t RegexpTranslator::count_capturing_groups() const {
  std::size_t count = 0;
  bool in_class = false;
  for (std::size_t i = 0; i < source_.size(); ++i) {
    const char c = source_[i];
    if (c == '\\') {
      ++i;
    } else if (in_class) {
      if (c == ']') in_class = false;
    } else if (c == '[') {
      in_class = true;
    } else if (c == '(' && (i + 1 >= source_.size() || source_[i + 1] != '?')) {
      ++count;
    }
  }
  return count;
}

// One escape, the backslash already read.
std::optional<Failure> RegexpTranslator::escape(bool in_class) {
  if (at_end()) return error("\\ at end of pattern");
  const char c = source_[position_++];
  switch (c) {
    case 'd':
    case 'D':
    case 's':
    case 'S':
    case 'w':
    case 'W':
    case 'f':
    case 'n':
    case 'r':
    case 't':
    case 'v':
      out_ += '\\';
      out_ += c;
      return std::nullopt;
    case 'b':
      // A word boundary outside a class, a backspace inside one.
      out_ += in_class ? "\\x08" : "\\b";
      return std::nullopt;
    case 'B':
      if (in_class) return error("\\B in a class");
      out_ += "\\B";
      return std::nullopt;
    case 'c':
      if (!is_ascii_letter(peek())) return error("\\c without a letter");
      out_ += "\\c";
      out_ += source_[position_++];
      return std::nullopt;
    case 'x':
      if (!is_hex(peek()) || !is_hex(peek(1))) return error("incomplete \\x escape");
      return code_unit_escape(source_.substr(position_, 2), 2);
    case 'u': {
      if (peek() == '{') {
        // position_ is still at the "{", so a "}" directly after it means there are no digits.
        const std::size_t close = source_.find('}', position_);
        if (close == std::string_view::npos || close == position_ + 1) {
          return error("invalid \\u{...} escape");
        }
        const std::string_view digits = source_.substr(position_ + 1, close - position_ - 1);
        for (char digit : digits) {
          if (!is_hex(digit)) return error("invalid \\u{...} escape");
        }
        // Leading zeros are allowed; more than six significant digits are too large anyway.
        const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
        // For "{000041}" first is 4 and "41" remains. If every digit is zero, the search gives
        // npos, min() turns that into the size, and the empty remainder reads as 0. The cap also
        // keeps hex_value() from overflowing.
        if (digits.size() - first > 6) return error("invalid \\u{...} escape");
        // The consumed length runs from "{" through "}" and includes the dropped zeros, since
        // position_ has to skip the original spelling.
        return code_unit_escape(digits.substr(first), close + 1 - position_);
      }
      for (std::size_t i = 0; i < 4; ++i) {
        if (!is_hex(peek(i))) return error("incomplete \\u escape");
      }
      return code_unit_escape(source_.substr(position_, 4), 4);
    }
    case '0':
      if (is_digit(peek())) return error("octal escapes are not allowed");
      // Written in hex form like the other code points, so NUL never appears as a raw byte from
      // this escape.
      out_ += "\\x00";
      return std::nullopt;
    case 'p':
    case 'P':
      return error("Unicode property escapes are not supported");
    case 'k':
      return error("named back-references are not supported");
    default:
      break;
  }
  if (c >= '1' && c <= '9') {
    if (in_class) return error("back-reference in a class");
    // All the digits that follow belong to the number, so "\12" means group 12 and fails when
    // there are fewer groups; it is never read as group 1 followed by "2".
    std::size_t number = static_cast<std::size_t>(c - '0');
    while (is_digit(peek()))
      number = number * 10 + static_cast<std::size_t>(source_[position_++] - '0');
    if (number > capturing_groups_) return error("back-reference to a group that does not exist");
    has_back_reference_ = true;
    out_ += "\\" + std::to_string(number);
    return std::nullopt;
  }
  // Identity escapes: only syntax characters and "/" (and, in a class of the "v" flag, its
  // reserved punctuators and "-").
  static constexpr std::string_view kSyntax = "^$\\.*+?()[]{}|/";
  static constexpr std::string_view kClassPunctuators = "&-!#%,:;<=>@`~";
  if (kSyntax.find(c) != std::string_view::npos ||
      (in_class && kClassPunctuators.find(c) != std::string_view::npos)) {
    out_ += '\\';
    out_ += c;
    return std::nullopt;
  }
  return error(std::string("invalid escape \\") + c);
}

// A hex escape of one code unit or code point, given its digits, written as a two-digit one.
std::optional<Failure> RegexpTranslator::code_unit_escape(std::string_view digits,
                                                          std::size_t consumed) {
  const unsigned long value = hex_value(digits);
  if (value > 0x10FFFF) return error("code point out of range");
  if (value > 0x7F) return error("escapes of non-ASCII code points are not supported");
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02lX", value);
  out_ += hex;
  position_ += consumed;
  return std::nullopt;
}

// A class, the "[" already read.
std::optional<Failure> RegexpTranslator::character_class() {
  const bool negated = peek() == '^';
  if (negated) ++position_;
  if (peek() == ']') {
    ++position_;
    // "[]" matches nothing and "[^]" any code point; std::regex reads neither so.
    out_ += negated ? "[\\s\\S]" : "[^\\s\\S]";
    return std::nullopt;
  }
  out_ += negated ? "[^" : "[";
  // Whether the previous item may start a range, and whether a range's "-" was just read.
  bool range_start = false;
  bool after_dash = false;
  for (;;) {
    if (at_end()) return error("unterminated class");
    const char c = source_[position_++];
    if (c == ']') {
      if (after_dash) return error("range without an end");
      out_ += ']';
      return std::nullopt;
    }
    if (c == '[') return error("nested classes are not supported");
    // In "a-z", "a" sets range_start, "-" clears it and sets after_dash, and "z" clears after_dash
    // without setting range_start again. A second "-", as in "a-c-e", is therefore refused, as is
    // one at the start of the class or after "\d".
    if (c == '-') {
      if (peek() == '-') return error("class subtraction is not supported");
      if (!range_start) return error("\"-\" must be escaped here");
      out_ += '-';
      range_start = false;
      after_dash = true;
      continue;
    }
    if (c == '&' && peek() == '&') return error("class intersection is not supported");
    // Characters that the "v" flag reserves inside a class, alone or doubled.
    if (std::string_view("()[]{}/|").find(c) != std::string_view::npos) {
      return error(std::string("\"") + c + "\" must be escaped in a class");
    }
    if (std::string_view("!#$%*+,.:;<=>?@^`~").find(c) != std::string_view::npos && peek() == c) {
      return error("reserved double punctuator in a class");
    }
    bool single_character = true;
    if (c == '\\') {
      const std::size_t escape_start = out_.size();
      if (auto failure = escape(true)) return failure;
      // Every escape that succeeds in a class has appended a backslash and at least one more
      // character, so this index exists. For "\b" it holds the "x" of "\x08", which counts as a
      // single character.
      const char kind = out_[escape_start + 1];
      single_character = std::string_view("dDsSwW").find(kind) == std::string_view::npos;
    } else {
      out_ += c;
    }
    if (after_dash && !single_character) return error("class escape as the end of a range");
    range_start = !after_dash && single_character;
    after_dash = false;
  }
}

// "(", already read: a capturing group, or "(?:", "(?=", "(?!".
std::optional<Failure> RegexpTranslator::group_open() {
  if (peek() != '?') {
    open_groups_.push_back(false);
    out_ += '(';
    return std::nullopt;
  }
  const char kind = peek(1);
  if (kind == ':' || kind == '=' || kind == '!') {
    open_groups_.push_back(kind != ':');
    out_ += "(?";
    out_ += kind;
    position_ += 2;
    return std::nullopt;
  }
  if (kind == '<' && (peek(2) == '=' || peek(2) == '!')) {
    return error("lookbehind is not supported");
  }
  if (kind == '<') return error("named groups are not supported");
  return error("invalid group");
}

// "{", already read: it must be a quantifier "{n}", "{n,}" or "{n,m}".
std::optional<Failure> RegexpTranslator::quantifier_braces() {
  // Looks ahead with end and leaves position_ alone until the whole form is accepted. For "{2,5}"
  // the copy starts at "2" and takes "2,5}". "{,5}" fails because the lower bound has no digits.
  std::size_t end = position_;
  std::size_t digits = 0;
  while (end < source_.size() && is_digit(source_[end])) ++end, ++digits;
  if (digits == 0) return error("lone \"{\"");
  if (end < source_.size() && source_[end] == ',') {
    ++end;
    while (end < source_.size() && is_digit(source_[end])) ++end;
  }
  if (end >= source_.size() || source_[end] != '}') return error("lone \"{\"");
  if (!quantifiable_) return error("nothing to repeat");
  out_ += '{';
  out_ += source_.substr(position_, end + 1 - position_);
  position_ = end + 1;
  return std::nullopt;
}

Expected<TranslatedRegexp> RegexpTranslator::run() {
  capturing_groups_ = count_capturing_groups();
  while (!at_end()) {
    const char c = source_[position_++];
    std::optional<Failure> failure;
    bool atom = true;
    switch (c) {
      case '\\': {
        // Must be read before escape() moves past it. "\b" and "\B" are assertions, so "\b+" fails
        // with "nothing to repeat".
        const char next = peek();
        failure = escape(false);
        atom = next != 'b' && next != 'B';
        break;
      }
      case '[':
        failure = character_class();
        break;
      case '(':
        failure = group_open();
        // A group's opening is not an atom, so "(*" fails; the matching ")" decides whether the
        // group as a whole may be repeated.
        atom = false;
        break;
      case ')':
        if (open_groups_.empty()) return error("unmatched \")\"");
        // A lookahead is an assertion, which "v" does not let a quantifier follow.
        atom = !open_groups_.back();
        open_groups_.pop_back();
        out_ += ')';
        break;
      case '*':
      case '+':
      case '?':
        if (!quantifiable_) return error("nothing to repeat");
        out_ += c;
        if (peek() == '?') out_ += source_[position_++];
        atom = false;
        break;
      case '{':
        failure = quantifier_braces();
        if (!failure && peek() == '?') out_ += source_[position_++];
        atom = false;
        break;
      case '}':
      case ']':
        return error(std::string("lone \"") + c + "\"");
      case '^':
      case '$':
      case '|':
        out_ += c;
        // An anchor or the start of an alternative leaves nothing to repeat, so "^*" and "a|+"
        // fail.
        atom = false;
        break;
      default:
        out_ += c;
        break;
    }
    if (failure) return std::move(*failure);
    quantifiable_ = atom;
  }
  if (!open_groups_.empty()) return error("unterminated group");
  return TranslatedRegexp{std::move(out_), has_back_reference_};
}

}  // namespace

// Each call needs a new translator, because run() does not reset its position or group state. The
// result owns its text, so the source has to live only as long as the call.
Expected<TranslatedRegexp> translate_regexp(std::string_view source) {
  return RegexpTranslator(source).run();
}

}  // namespace whatwg::detail
