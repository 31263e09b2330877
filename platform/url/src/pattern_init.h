#pragma once
// A dictionary of components completed from its base URL and put in canonical form.

#include <cstdint>

#include "whatwg/url_pattern.h"

namespace whatwg::detail {

// Pattern: components stay pattern strings (those taken from the base URL escaped) and absent
// ones stay absent. Url: components are canonicalised and absent ones are empty.
enum class InitType : std::uint8_t { Pattern, Url };

// The result has no base URL: it is folded into the components.
Expected<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type);

}  // namespace whatwg::detail
