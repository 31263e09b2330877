// Semantic Versioning 2.0.0: MAJOR.MINOR.PATCH, then an optional "-" pre-release and "+" build
// part.
#include <charconv>

#include "trellis/context.h"

namespace trellis {
namespace {

// Plain ranges rather than isalnum, which depends on the locale.
bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// False for empty text, which find_first_not_of alone would let pass as all digits.
bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "0" or a number without a leading zero that fits 64 bits.
std::optional<std::uint64_t> numeric_identifier(std::string_view text) {
  if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow is reported as an error instead of wrapping: 18446744073709551615 is accepted,
  // 18446744073709551616 is not.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Dot-separated non-empty identifiers of [0-9A-Za-z-]; in a pre-release part a numeric
// identifier carries no leading zero.
bool valid_identifiers(std::string_view text, bool pre_release) {
  // Takes one identifier a round. Empty text, a trailing dot and "a..b" each produce an empty
  // identifier and are refused.
  while (true) {
    auto dot = text.find('.');
    std::string_view identifier = text.substr(0, dot);
    if (identifier.empty()) return false;
    for (char c : identifier) {
      if (!is_identifier_char(c)) return false;
    }
    // "rc.01" is refused and "rc.0" accepted; "01a" passes too, as it is not numeric. Build parts
    // skip this rule, so "+001" is valid.
    if (pre_release && all_digits(identifier) && identifier.size() > 1 && identifier[0] == '0') {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

// Cuts the text from the right: build part, pre-release, then the three numbers. Any part that
// breaks the rules makes the whole result empty.
std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer version;
  // The build part goes first because it may contain a dash: in "1.2.3+a-b" the dash would
  // otherwise start a pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    std::string_view build = text.substr(plus + 1);
    if (!valid_identifiers(build, false)) return std::nullopt;
    version.build = build;
    text = text.substr(0, plus);
  }
  // The first dash separates; later ones belong to the pre-release, so "1.0.0-a-b" has the
  // pre-release "a-b".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    std::string_view pre = text.substr(dash + 1);
    if (!valid_identifiers(pre, true)) return std::nullopt;
    version.pre = pre;
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto number = numeric_identifier(text.substr(0, dot));
    if (!number) return std::nullopt;
    *parts[i] = *number;
    if (i < 2) text.remove_prefix(dot + 1);
  }
  return version;
}

// Gives back exactly the text that parse accepted, since leading zeros were refused. Fields set by
// hand are not checked.
std::string SemVer::to_string() const {
  std::string text =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) text += "-" + pre;
  if (!build.empty()) text += "+" + build;
  return text;
}

}  // namespace trellis
