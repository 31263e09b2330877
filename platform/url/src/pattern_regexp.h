#pragma once
// A component's part list as a regular expression, and that expression compiled and run.

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "pattern_parser.h"
#include "whatwg/url_pattern.h"

namespace whatwg::detail {

struct RegexpAndNames {
  std::string regexp;  // JavaScript syntax, as the URL Pattern Standard writes it
  std::vector<std::string> names;
  // Per group: whether it is "(...)?" alone, which JavaScript never lets match the empty string
  // (an empty iteration of a quantifier that may repeat zero times fails). std::regex takes the
  // empty iteration, so an empty capture of such a group stands for one that took no part.
  std::vector<bool> empty_means_unmatched;
};

RegexpAndNames generate_regexp_and_names(const std::vector<Part>& parts,
                                         const PatternOptions& options);

// The capture groups of a match, from group 1; none for a group that took no part.
using Captures = std::vector<std::optional<std::string>>;

class PatternRegexp {
 public:
  // `source` is read with the syntax of a JavaScript regular expression under the "v" flag
  // (and "i" with ignore_case). What std::regex cannot express fails here.
  static Expected<PatternRegexp> compile(std::string_view source, bool ignore_case);

  // Searches the input as RegExpBuiltinExec does; none when there is no match.
  std::optional<Captures> exec(std::string_view input) const;

 private:
  explicit PatternRegexp(std::regex regex) : regex_(std::move(regex)) {}
  std::regex regex_;
};

}  // namespace whatwg::detail
