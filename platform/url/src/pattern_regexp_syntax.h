#pragma once
// A regular expression in JavaScript's syntax rewritten for std::regex's.

#include <string>
#include <string_view>

#include "whatwg/url_pattern.h"

namespace whatwg::detail {

struct TranslatedRegexp {
  std::string source;  // for std::regex's ECMAScript grammar
  bool has_back_reference = false;
};

// Reads `source` as a JavaScript regular expression under the "v" flag and writes the same
// expression for std::regex's ECMAScript grammar (the ECMAScript 3 one, without the Unicode
// modes). A source that is invalid under "v" fails, as RegExpCreate would; so does one that uses
// what std::regex lacks: lookbehind, named groups and back-references to them, Unicode property
// escapes, escapes of code points above U+007F (std::regex matches bytes, and every input is
// ASCII after canonicalisation), and the class set operations of "v" (nested classes, "--" and
// "&&").
Expected<TranslatedRegexp> translate_regexp(std::string_view source);

}  // namespace whatwg::detail
