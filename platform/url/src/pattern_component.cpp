#include "pattern_component.h"

#include <algorithm>
#include <utility>

namespace whatwg::detail {

Expected<PatternComponent> compile_component(std::string_view input, EncodingCallback encode,
                                             const PatternOptions& options) {
  Expected<std::vector<Part>> parts = parse_pattern_string(input, options, encode);
  if (!parts) return Failure{parts.error()};
  RegexpAndNames generated = generate_regexp_and_names(*parts, options);
  Expected<PatternRegexp> regexp = PatternRegexp::compile(generated.regexp, options.ignore_case);
  if (!regexp) return Failure{regexp.error()};
  const bool has_regexp_groups = std::any_of(
      parts->begin(), parts->end(), [](const Part& part) { return part.type == PartType::Regexp; });
  return PatternComponent{generate_pattern_string(*parts, options), std::move(*regexp),
                          std::move(generated.names), has_regexp_groups};
}

bool matches_special_scheme(const PatternComponent& protocol) {
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.regexp.exec(scheme)) return true;
  }
  return false;
}

}  // namespace whatwg::detail
