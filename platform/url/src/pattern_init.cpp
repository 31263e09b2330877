/*
 * Builds one full set of URL components from a partial one and an optional base URL. process_init
 * first copies in what may be inherited from the base URL, then handles the given components
 * through process, which keeps a pattern string as it is and canonicalises a plain value. The
 * protocol has to be settled before the host name, port and path name, whose canonical form
 * depends on it. The first failure ends the work and is returned.
 */
#include "pattern_init.h"

#include <optional>
#include <string>
#include <utility>

#include "pattern_canonicalize.h"
#include "pattern_parser.h"
#include "scheme.h"
#include "whatwg/url.h"

namespace whatwg::detail {

namespace {

// A component taken from the base URL is literal text, so a pattern escapes it.
std::string process_base_url_string(std::string_view input, InitType type) {
  return type == InitType::Pattern ? escape_pattern_string(input) : std::string(input);
}

// In a pattern, "\/a" and "{/a}" also begin with a literal slash, so they count as absolute; in a
// plain URL value the same characters are ordinary text and the path is relative. An empty path is
// relative too.
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::Url || input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

std::string without_prefix(std::string_view value, char prefix) {
  if (!value.empty() && value.front() == prefix) value.remove_prefix(1);
  return std::string(value);
}

// Writes `out` only on success. A pattern string never reaches `canonicalize`, so it cannot fail
// here; its fixed text is encoded later, when the pattern is parsed.
template <class Canonicalize>
std::optional<Failure> process(std::optional<std::string>& out, std::string value, InitType type,
                               Canonicalize canonicalize) {
  if (type == InitType::Pattern) {
    out = std::move(value);
    return std::nullopt;
  }
  Expected<std::string> canonical = canonicalize(value);
  if (!canonical) return Failure{canonical.error()};
  out = std::move(*canonical);
  return std::nullopt;
}

}  // namespace

Expected<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type) {
  UrlPatternInit result;
  if (type == InitType::Url) {
    for (auto* member : {&result.protocol, &result.username, &result.password, &result.hostname,
                         &result.port, &result.pathname, &result.search, &result.hash}) {
      member->emplace();
    }
  }

  std::optional<Url> base_url;
  if (init.base_url) {
    base_url = parse(*init.base_url);
    if (!base_url) return Failure{"invalid base URL \"" + *init.base_url + "\""};
    // Each component the dictionary does not give comes from the base URL, up to the first one
    // it gives; the user name and password only when matching.
    const bool protocol = init.protocol.has_value();
    // Each flag is true once its own component or an earlier one is given. With only a path name
    // given, the protocol, host name and port are inherited, but the search and hash are not.
    const bool hostname = protocol || init.hostname;
    const bool port = hostname || init.port;
    const bool pathname = port || init.pathname;
    const bool search = pathname || init.search;
    const bool hash = search || init.hash;
    if (!protocol) result.protocol = process_base_url_string(base_url->scheme(), type);
    // A given user name blocks both credentials, while a given password alone still lets the base
    // URL's user name through.
    if (type != InitType::Pattern && !port && !init.username) {
      result.username = process_base_url_string(base_url->username(), type);
    }
    if (type != InitType::Pattern && !port && !init.username && !init.password) {
      result.password = process_base_url_string(base_url->password(), type);
    }
    if (!hostname) result.hostname = process_base_url_string(base_url->host(), type);
    if (!port) result.port = base_url->port_text();
    if (!pathname) result.pathname = process_base_url_string(base_url->path(), type);
    if (!search) {
      // A base URL without a query still sets the component, so it is present even in a pattern,
      // where a component that is not inherited stays absent.
      result.search = process_base_url_string(base_url->query().value_or(""), type);
    }
    if (!hash) result.hash = process_base_url_string(base_url->fragment().value_or(""), type);
  }

  std::optional<Failure> failure;
  if (init.protocol) {
    std::string stripped = *init.protocol;
    if (!stripped.empty() && stripped.back() == ':') stripped.pop_back();
    failure = process(result.protocol, std::move(stripped), type,
                      [](std::string_view value) { return canonicalize_protocol(value); });
    if (failure) return std::move(*failure);
  }
  if (init.username) {
    failure = process(result.username, *init.username, type,
                      [](std::string_view value) { return canonicalize_username(value); });
    if (failure) return std::move(*failure);
  }
  if (init.password) {
    failure = process(result.password, *init.password, type,
                      [](std::string_view value) { return canonicalize_password(value); });
    if (failure) return std::move(*failure);
  }
  // Read after the protocol step, so it holds the given protocol in canonical form or else the
  // inherited one. Only the callbacks below use it, and those run for plain values alone.
  const std::string protocol = result.protocol.value_or("");
  if (init.hostname) {
    failure = process(result.hostname, *init.hostname, type, [&](std::string_view value) {
      return canonicalize_hostname(value, protocol);
    });
    if (failure) return std::move(*failure);
  }
  if (init.port) {
    failure = process(result.port, *init.port, type,
                      [&](std::string_view value) { return canonicalize_port(value, protocol); });
    if (failure) return std::move(*failure);
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative path name continues the base URL's path, after its last "/".
    if (base_url && !base_url->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
      // With the base path "/a/b", the path name "c" becomes "/a/c". For a pattern the base path
      // is escaped before the two are joined, so a "*" in it stays literal while one in the given
      // path name keeps its meaning.
      const std::string base_path = process_base_url_string(base_url->path(), type);
      const std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    failure = process(result.pathname, std::move(pathname), type, [&](std::string_view value) {
      // An empty protocol stands for none given; the common, hierarchical form is then assumed.
      if (protocol.empty() || is_special_scheme(protocol)) return canonicalize_pathname(value);
      return canonicalize_opaque_pathname(value);
    });
    if (failure) return std::move(*failure);
  }
  if (init.search) {
    // The "?" is removed before the type is looked at, so a pattern loses it as well.
    failure = process(result.search, without_prefix(*init.search, '?'), type,
                      [](std::string_view value) { return canonicalize_search(value); });
    if (failure) return std::move(*failure);
  }
  if (init.hash) {
    failure = process(result.hash, without_prefix(*init.hash, '#'), type,
                      [](std::string_view value) { return canonicalize_hash(value); });
    if (failure) return std::move(*failure);
  }
  return result;
}

}  // namespace whatwg::detail
