#include "pattern_canonicalize.h"

#include <optional>

#include "code_points.h"
#include "percent_encoding.h"
#include "state_override.h"
#include "whatwg/url.h"

namespace whatwg::detail {

namespace {

// The scheme of the record that a special URL's host name is parsed into when no scheme is known.
constexpr std::string_view kDummySpecialScheme = "https";

Expected<std::string> component(std::string_view value, StateOverride state,
                                std::string_view scheme, std::string_view what) {
  if (value.empty()) return std::string();
  std::optional<std::string> result = parse_component(value, state, scheme);
  if (!result) return Failure{"invalid " + std::string(what) + " \"" + std::string(value) + "\""};
  return std::move(*result);
}

}  // namespace

Expected<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  const std::optional<Url> url = parse(std::string(value) + "://dummy.test");
  if (!url) return Failure{"invalid protocol \"" + std::string(value) + "\""};
  return url->scheme();
}

Expected<std::string> canonicalize_username(std::string_view value) {
  return utf8_percent_encode(utf8_decode(value), EncodeSet::Userinfo);
}

Expected<std::string> canonicalize_password(std::string_view value) {
  return utf8_percent_encode(utf8_decode(value), EncodeSet::Userinfo);
}

Expected<std::string> canonicalize_hostname(std::string_view value) {
  return canonicalize_hostname(value, kDummySpecialScheme);
}

Expected<std::string> canonicalize_hostname(std::string_view value, std::string_view protocol) {
  // With no protocol given, a host name is read as a special URL's, the most common kind.
  const std::string_view scheme = protocol.empty() ? kDummySpecialScheme : protocol;
  return component(value, StateOverride::Hostname, scheme, "hostname");
}

Expected<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (char c : value) {
    const auto code_point = static_cast<unsigned char>(c);
    if (!is_ascii_hex_digit(code_point) && c != '[' && c != ']' && c != ':') {
      return Failure{"invalid IPv6 hostname \"" + std::string(value) + "\""};
    }
    result += static_cast<char>(ascii_lowercase(code_point));
  }
  return result;
}

Expected<std::string> canonicalize_port(std::string_view value) {
  return canonicalize_port(value, "");
}

Expected<std::string> canonicalize_port(std::string_view value, std::string_view protocol) {
  return component(value, StateOverride::Port, protocol, "port");
}

Expected<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // The parser would put "/" before a portion that lacks it and could then fold a leading dot
  // segment; "/-" stands in front instead and is taken off again.
  const bool leading_slash = value.front() == '/';
  std::string modified = leading_slash ? std::string() : std::string("/-");
  modified += value;
  std::optional<std::string> result =
      parse_component(modified, StateOverride::PathStart, kDummySpecialScheme);
  if (!result) return Failure{"invalid pathname \"" + std::string(value) + "\""};
  if (!leading_slash) result->erase(0, 2);
  return std::move(*result);
}

Expected<std::string> canonicalize_opaque_pathname(std::string_view value) {
  return component(value, StateOverride::OpaquePath, "", "pathname");
}

Expected<std::string> canonicalize_search(std::string_view value) {
  return component(value, StateOverride::Query, "", "search");
}

Expected<std::string> canonicalize_hash(std::string_view value) {
  return component(value, StateOverride::Fragment, "", "hash");
}

}  // namespace whatwg::detail
