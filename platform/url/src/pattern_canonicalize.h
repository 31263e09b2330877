#pragma once
// Canonical forms of single URL components, for the fixed text of patterns (the encoding
// callbacks) and for the components of a dictionary matched against a pattern.

#include <string>
#include <string_view>

#include "whatwg/url_pattern.h"

namespace whatwg::detail {

Expected<std::string> canonicalize_protocol(std::string_view value);
Expected<std::string> canonicalize_username(std::string_view value);
Expected<std::string> canonicalize_password(std::string_view value);
// A host name as a special URL (the default) or a URL of the given scheme would hold it.
Expected<std::string> canonicalize_hostname(std::string_view value);
Expected<std::string> canonicalize_hostname(std::string_view value, std::string_view protocol);
// The text of a bracketed IPv6 pattern: hex digits, ":" and brackets, in lower case.
Expected<std::string> canonicalize_ipv6_hostname(std::string_view value);
// A port for no scheme (the default), or for the given one, whose default port becomes "".
Expected<std::string> canonicalize_port(std::string_view value);
Expected<std::string> canonicalize_port(std::string_view value, std::string_view protocol);
// A portion of a hierarchical path, which need not start with "/".
Expected<std::string> canonicalize_pathname(std::string_view value);
Expected<std::string> canonicalize_opaque_pathname(std::string_view value);
Expected<std::string> canonicalize_search(std::string_view value);
Expected<std::string> canonicalize_hash(std::string_view value);

}  // namespace whatwg::detail
