#pragma once
// The constructor string parser: a pattern string for a whole URL split into its components.

#include <string_view>

#include "whatwg/url_pattern.h"

namespace whatwg::detail {

// Components the string does not give stay absent, except that a host name without a port gives
// the empty port, and a search or hash after an authority gives the path name ("/" for a special
// scheme).
Expected<UrlPatternInit> parse_constructor_string(std::string_view input);

}  // namespace whatwg::detail
