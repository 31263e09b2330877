#include "pattern_regexp.h"

#include <cstddef>
#include <utility>

#include "pattern_regexp_syntax.h"

namespace whatwg::detail {

RegexpAndNames generate_regexp_and_names(const std::vector<Part>& parts,
                                         const PatternOptions& options) {
  RegexpAndNames result;
  std::string& regexp = result.regexp;
  regexp = "^";
  for (const Part& part : parts) {
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        regexp += escape_regexp_string(part.value);
      } else {
        regexp += "(?:" + escape_regexp_string(part.value) + ")" + modifier_string(part.modifier);
      }
      continue;
    }
    result.names.push_back(part.name);
    result.empty_means_unmatched.push_back(part.modifier == PartModifier::Optional &&
                                           part.prefix.empty() && part.suffix.empty());
    std::string value = part.value;
    if (part.type == PartType::SegmentWildcard) {
      value = generate_segment_wildcard_regexp(options);
    } else if (part.type == PartType::FullWildcard) {
      value = kFullWildcardRegexp;
    }
    const std::string modifier = modifier_string(part.modifier);
    const bool repeated =
        part.modifier == PartModifier::ZeroOrMore || part.modifier == PartModifier::OneOrMore;
    if (part.prefix.empty() && part.suffix.empty()) {
      if (repeated) {
        regexp.append("((?:").append(value).append(")").append(modifier).append(")");
      } else {
        regexp.append("(").append(value).append(")").append(modifier);
      }
      continue;
    }
    const std::string prefix = escape_regexp_string(part.prefix);
    const std::string suffix = escape_regexp_string(part.suffix);
    if (!repeated) {
      regexp.append("(?:").append(prefix).append("(").append(value).append(")");
      regexp.append(suffix).append(")").append(modifier);
      continue;
    }
    // A repeated group with a prefix or suffix captures all repetitions, each with its own
    // prefix and suffix except the first prefix and the last suffix.
    regexp.append("(?:").append(prefix).append("((?:").append(value).append(")(?:");
    regexp.append(suffix).append(prefix).append("(?:").append(value).append("))*)");
    regexp.append(suffix).append(")");
    if (part.modifier == PartModifier::ZeroOrMore) regexp += "?";
  }
  regexp += "$";
  return result;
}

Expected<PatternRegexp> PatternRegexp::compile(std::string_view source, bool ignore_case) {
  Expected<TranslatedRegexp> translated = translate_regexp(source);
  if (!translated) return Failure{translated.error()};
  auto flags = std::regex::ECMAScript;
  if (ignore_case) flags |= std::regex::icase;
#ifdef __GLIBCXX__
  // libstdc++'s default executor recurses once per input character and overflows the stack on
  // long inputs; the polynomial one does not. It cannot run back-references, so an expression
  // with one keeps the default executor.
  if (!translated->has_back_reference) flags |= std::regex_constants::__polynomial;
#endif
  try {
    return PatternRegexp(std::regex(translated->source, flags));
  } catch (const std::regex_error& e) {
    return Failure{"invalid regular expression /" + std::string(source) + "/: " + e.what()};
  }
}

std::optional<Captures> PatternRegexp::exec(std::string_view input) const {
  std::match_results<std::string_view::const_iterator> match;
  try {
    if (!std::regex_search(input.begin(), input.end(), match, regex_)) return std::nullopt;
  } catch (const std::regex_error&) {
    // The engine gave up (too complex, or too deep): no match.
    return std::nullopt;
  }
  Captures captures;
  captures.reserve(match.size() > 0 ? match.size() - 1 : 0);
  for (std::size_t i = 1; i < match.size(); ++i) {
    if (match[i].matched) {
      captures.emplace_back(std::string(match[i].first, match[i].second));
    } else {
      captures.emplace_back(std::nullopt);
    }
  }
  return captures;
}

}  // namespace whatwg::detail
