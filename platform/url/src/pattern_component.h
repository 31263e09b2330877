#pragma once
// One compiled component of a URL pattern.

#include <string>
#include <string_view>
#include <vector>

#include "pattern_parser.h"
#include "pattern_regexp.h"
#include "whatwg/url_pattern.h"

namespace whatwg::detail {

struct PatternComponent {
  std::string pattern_string;
  PatternRegexp regexp;
  std::vector<std::string> group_names;
  std::vector<bool> empty_means_unmatched;  // per group, see RegexpAndNames
  bool has_regexp_groups = false;
  // The pattern is "*" alone, "^(.*)$": it takes the whole input as its one group, which needs no
  // regular-expression engine unless the input holds a line terminator, which "." does not match.
  bool is_lone_full_wildcard = false;

  // The captures of a match, from group 1, or none.
  std::optional<Captures> exec(std::string_view input) const;
};

Expected<PatternComponent> compile_component(std::string_view input, EncodingCallback encode,
                                             const PatternOptions& options);

// Whether the protocol component matches any special scheme.
bool matches_special_scheme(const PatternComponent& protocol);

}  // namespace whatwg::detail
