#pragma once
// A component's pattern string as a list of parts, and the part list back as a normalised
// pattern string.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "whatwg/url_pattern.h"

namespace whatwg::detail {

enum class PartType : std::uint8_t {
  FixedText,        // text matched as it stands
  Regexp,           // "(...)"
  SegmentWildcard,  // ":name" alone: anything up to the component's delimiter
  FullWildcard,     // "*"
};

enum class PartModifier : std::uint8_t { None, Optional, ZeroOrMore, OneOrMore };
// "", "?", "*" or "+".
std::string modifier_string(PartModifier modifier);

struct Part {
  PartType type = PartType::FixedText;
  PartModifier modifier = PartModifier::None;
  std::string value;  // the fixed text, or the regular expression of a Regexp part
  std::string name;   // groups only: the given name, or a number in order
  std::string prefix;
  std::string suffix;
};

// Per component: the code point that ends a segment ("/" in a path, "." in a host name) and the
// one that a group takes in as its prefix ("/" in a path); each empty or one ASCII character.
struct PatternOptions {
  std::string_view delimiter;
  std::string_view prefix;
  bool ignore_case = false;
};

inline constexpr PatternOptions kDefaultOptions{};
inline constexpr PatternOptions kHostnameOptions{".", ""};
inline constexpr PatternOptions kPathnameOptions{"/", "/"};

inline constexpr std::string_view kFullWildcardRegexp = ".*";

// Canonicalises the fixed text of one component.
using EncodingCallback = Expected<std::string> (*)(std::string_view value);

Expected<std::vector<Part>> parse_pattern_string(std::string_view input,
                                                 const PatternOptions& options,
                                                 EncodingCallback encode);
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);
std::string generate_segment_wildcard_regexp(const PatternOptions& options);

// Backslashes before the characters that are syntax in a pattern string.
std::string escape_pattern_string(std::string_view input);
// Backslashes before the characters that are syntax in a regular expression.
std::string escape_regexp_string(std::string_view input);

}  // namespace whatwg::detail
