/*
 * Sorts an address into one of four classes by a chain of tests in which the first match wins.
 * Local pages and the server's own origin are settled first, then schemes, and only http and https
 * addresses reach the host tests. A host beside the server's is judged by its labels, and its path
 * then separates sign-in links from ordinary pages.
 */
#include "lib/url_class.h"

#include <algorithm>
#include <string>
#include <vector>

#include "settings/server_choice.h"
#include "trellis/local_origin.h"

namespace quenlodar {
namespace {

bool is_http_or_https(const whatwg::Url& url) {
  return url.scheme() == "http" || url.scheme() == "https";
}

// The path, less every trailing '/', is exactly /accounts/SLUG/login.
bool is_sign_in_path(const std::string& path) {
  // "/accounts/acme/login/" loses its last slash and splits into "", "accounts", "acme" and
  // "login"; the empty first piece stands for the leading slash.
  std::string_view rest = path;
  while (rest.ends_with('/')) rest.remove_suffix(1);
  std::vector<std::string_view> pieces;
  for (;;) {
    const auto slash = rest.find('/');
    pieces.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
    // Stops a path with many slashes early; the exact count is checked below.
    if (pieces.size() > 4) return false;
  }
  return pieces.size() == 4 && pieces[0].empty() && pieces[1] == "accounts" && !pieces[2].empty() &&
         !has_byte_outside_slug_set(pieces[2]) && pieces[3] == "login";
}

bool is_provider_host(const std::string& host) {
  return std::find(PROVIDER_HOSTS.begin(), PROVIDER_HOSTS.end(), host) != PROVIDER_HOSTS.end();
}

}  // namespace

bool has_byte_outside_slug_set(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
  });
}

bool is_api_sibling(const whatwg::Url& url, const whatwg::Url& server) {
  if (is_loopback_host(server)) return is_http_or_https(url) && is_loopback_host(url);

  if (url.scheme() != "https" || !url.has_host() || !server.has_host()) return false;
  const std::string server_host = server.host();
  const auto first_dot = server_host.find('.');
  if (first_dot == std::string::npos) return false;
  // For the server app.example.com this is "example.com". A server at example.com would leave
  // "com", which the next test refuses, as otherwise api hosts across all of .com would match.
  const std::string_view parent = std::string_view(server_host).substr(first_dot + 1);
  if (parent.find('.') == std::string_view::npos) return false;

  const std::string host = url.host();
  // The size test keeps label_end below from wrapping under zero when the host is the parent
  // itself.
  if (host.size() < parent.size() + 1 || !std::string_view(host).ends_with(parent)) return false;
  const std::size_t label_end = host.size() - parent.size() - 1;
  // "myexample.com" also ends with "example.com", but the byte before it is 'y', not a dot.
  if (host[label_end] != '.') return false;
  const std::string_view label = std::string_view(host).substr(0, label_end);
  return label.find('.') == std::string_view::npos && label.starts_with("api");
}

UrlClass classify_url(const whatwg::Url& url, const whatwg::Url& server) {
  if (trellis::is_local_page_any_form(url)) return UrlClass::InApp;
  // Comes before the sign-in test, so a login path on the server's own origin stays in the window.
  if (same_origin(url, server)) return UrlClass::InApp;

  const std::string& scheme = url.scheme();
  if (scheme == "about" || scheme == "blob") return UrlClass::InApp;
  if (scheme == "file" || scheme == "data" || scheme == "javascript" || scheme == "vbscript") {
    return UrlClass::Blocked;
  }
  if (!is_http_or_https(url)) return UrlClass::SystemHandler;

  if (is_api_sibling(url, server)) {
    return is_sign_in_path(url.path()) ? UrlClass::SignInRoute : UrlClass::InApp;
  }
  if (scheme == "https" && is_provider_host(url.host())) return UrlClass::InApp;
  // A provider host over plain http ends up here as well.
  return UrlClass::SystemHandler;
}

}  // namespace quenlodar
