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
  bool has_regexp_groups = false;
};

Expected<PatternComponent> compile_component(std::string_view input, EncodingCallback encode,
                                             const PatternOptions& options);

// Whether the protocol component matches any special scheme.
bool matches_special_scheme(const PatternComponent& protocol);

}  // namespace whatwg::detail
