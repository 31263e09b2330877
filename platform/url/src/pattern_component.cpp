/*
 * Turns the pattern text of one URL component into a compiled form and matches input against it.
 * The text is parsed into parts, and the regular expression, the group names and the regenerated
 * pattern string are all derived from those same parts. Matching runs the expression, or skips it
 * for a bare wildcard; the special-scheme test tries a compiled protocol on each special scheme in
 * turn.
 */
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
  // A modifier, prefix or suffix would change what is matched or captured, so the shortcut in exec
  // needs them absent.
  const bool is_lone_full_wildcard = parts->size() == 1 &&
                                     parts->front().type == PartType::FullWildcard &&
                                     parts->front().modifier == PartModifier::None &&
                                     parts->front().prefix.empty() && parts->front().suffix.empty();
  return PatternComponent{
      generate_pattern_string(*parts, options),   std::move(*regexp), std::move(generated.names),
      std::move(generated.empty_means_unmatched), has_regexp_groups,  is_lone_full_wildcard};
}

std::optional<Captures> PatternComponent::exec(std::string_view input) const {
  // The two byte strings are U+2028 and U+2029 in UTF-8, line terminators like "\r" and "\n".
  if (is_lone_full_wildcard && input.find_first_of("\r\n") == std::string_view::npos &&
      input.find("\xE2\x80\xA8") == std::string_view::npos &&
      input.find("\xE2\x80\xA9") == std::string_view::npos) {
    return Captures{std::string(input)};
  }
  return regexp.exec(input);
}

bool matches_special_scheme(const PatternComponent& protocol) {
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.exec(scheme)) return true;
  }
  return false;
}

}  // namespace whatwg::detail
