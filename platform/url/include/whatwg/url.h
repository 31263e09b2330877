#pragma once
// A URL record and parser after the WHATWG URL Standard (basic URL parser and serializer).
// Parsing never throws; a failure is an empty optional.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace whatwg {

enum class HostKind : std::uint8_t { Domain, IPv4, IPv6, Opaque, Empty };

struct Host {
  HostKind kind = HostKind::Empty;
  std::string domain_or_opaque;         // Domain (ASCII, lower case) or Opaque (percent-encoded)
  std::uint32_t ipv4 = 0;               // IPv4
  std::array<std::uint16_t, 8> ipv6{};  // IPv6
  std::string serialize() const;        // IPv6 in brackets, compressed
  friend bool operator==(const Host&, const Host&) = default;
};

// A tuple origin, or an opaque one. Opaque origins equal nothing, not even themselves.
struct Origin {
  bool opaque = true;
  std::string scheme;
  Host host;
  std::optional<std::uint16_t> port;  // none: the scheme's default
  std::string serialize() const;      // "null" when opaque
};
bool same_origin(const Origin& a, const Origin& b);

class Url {
 public:
  // The scheme without ':', in lower case.
  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  bool has_host() const { return host_.has_value(); }
  const std::optional<Host>& host_record() const { return host_; }
  // The serialized host ("" when there is none); IPv6 in brackets. No port.
  std::string host() const;
  std::optional<std::uint16_t> port() const { return port_; }
  bool has_opaque_path() const { return opaque_path_.has_value(); }
  // The serialized path: the opaque path, or "/" + segments joined with "/".
  std::string path() const;
  const std::vector<std::string>& path_segments() const { return path_; }
  // Query and fragment without their leading '?' / '#'; none when null.
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  bool is_special() const;

  std::string href() const;                   // the full serialization
  std::string href_without_fragment() const;  // exclude-fragment serialization

  // The URL API's getters, as the conformance data names them.
  std::string protocol() const;       // scheme + ":"
  std::string host_and_port() const;  // "host" getter: host, ":" port when there is one
  std::string hostname() const;
  std::string port_text() const;
  std::string pathname() const;
  std::string search() const;  // "" or "?" + query (empty query gives "")
  std::string hash() const;    // "" or "#" + fragment

  Origin origin() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

 private:
  friend class Parser;
  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<Host> host_;
  std::optional<std::uint16_t> port_;
  std::vector<std::string> path_;
  std::optional<std::string> opaque_path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The basic URL parser with no state override. `base` joins a relative reference. The input is
// UTF-8; a malformed byte sequence reads as U+FFFD.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
// parse(relative, &base).
std::optional<Url> join(const Url& base, std::string_view relative);
// The origin rule of the standard: tuple origins compare scheme, host and port (defaults filled
// in).
bool same_origin(const Url& a, const Url& b);
// The scheme's default port for the special schemes, else none.
std::optional<std::uint16_t> default_port(std::string_view scheme);
// The application/x-www-form-urlencoded byte serializer over UTF-8 bytes.
std::string form_urlencode(std::string_view bytes);
// "domain to ASCII" with beStrict false; none on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace whatwg
