/*
 * Turns the host text of a URL into a Host record and writes such a record back as text. Bracketed
 * text goes to the IPv6 parser whether or not the host is opaque, opaque hosts are checked and
 * percent-encoded, and the rest becomes an ASCII domain that may then prove to be an IPv4 address.
 */
#include "host_parser.h"

#include "code_points.h"
#include "ip_address.h"
#include "percent_encoding.h"

namespace whatwg {

namespace detail {

namespace {

std::optional<Host> parse_opaque_host(std::u32string_view input) {
  for (char32_t c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
  }
  Host host;
  host.domain_or_opaque = utf8_percent_encode(input, EncodeSet::C0Control);
  host.kind = host.domain_or_opaque.empty() ? HostKind::Empty : HostKind::Opaque;
  return host;
}

}  // namespace

std::optional<Host> parse_host(std::u32string_view input, bool is_opaque) {
  Host host;
  if (!input.empty() && input.front() == U'[') {
    if (input.size() < 2 || input.back() != U']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    host.kind = HostKind::IPv6;
    host.ipv6 = *address;
    return host;
  }
  if (is_opaque) return parse_opaque_host(input);
  // The caller never passes an empty host for a special URL.
  if (input.empty()) return std::nullopt;

  // Escapes are decoded before the domain is checked, so "%41.com" and "a.com" give the same host.
  // Decoding and encoding again turns malformed UTF-8 into U+FFFD.
  const std::string domain = utf8_encode(utf8_decode(percent_decode(utf8_encode(input))));
  std::optional<std::string> ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::nullopt;
  if (ends_in_a_number(*ascii_domain)) {
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::nullopt;
    host.kind = HostKind::IPv4;
    host.ipv4 = *address;
    return host;
  }
  host.kind = HostKind::Domain;
  host.domain_or_opaque = std::move(*ascii_domain);
  return host;
}

}  // namespace detail

std::string Host::serialize() const {
  switch (kind) {
    case HostKind::IPv4:
      return detail::serialize_ipv4(ipv4);
    case HostKind::IPv6:
      return "[" + detail::serialize_ipv6(ipv6) + "]";
    case HostKind::Domain:
    case HostKind::Opaque:
      return domain_or_opaque;
    case HostKind::Empty:
      return {};
  }
  return {};
}

}  // namespace whatwg
