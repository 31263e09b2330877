#pragma once
// The basic URL parser entered at one state with a state override, as the URL API's setters run
// it: the way to canonicalise a single component of a URL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace whatwg::detail {

enum class StateOverride : std::uint8_t { Hostname, Port, PathStart, OpaquePath, Query, Fragment };

// Runs the parser over `input` on a fresh URL record whose scheme is `scheme` and whose
// component for the state is empty (no host, no port, an empty path, an empty opaque path, an
// empty query or an empty fragment). Returns that component afterwards, serialized ("" for a
// null host or port), or none when the parser fails. Only tabs and newlines are removed from the
// input: a setter's value is not trimmed.
std::optional<std::string> parse_component(std::string_view input, StateOverride state,
                                           std::string_view scheme);

}  // namespace whatwg::detail
