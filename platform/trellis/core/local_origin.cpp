/*
 * Builds addresses on the app's own scheme and host, and tells whether an address belongs to them.
 * The three checks widen step by step: no port allowed, any port, then also the http and https
 * form under its own host name.
 */
#include "trellis/local_origin.h"

#include <string>

#include "whatwg/url.h"

namespace trellis {

std::optional<whatwg::Url> local_url(std::string_view path) {
  const auto base =
      whatwg::parse(std::string(kLocalScheme) + "://" + std::string(kLocalHost) + "/");
  if (!base) return std::nullopt;
  // The path is resolved against the root address, not appended to it as text.
  return whatwg::join(*base, path);
}

bool is_local_page(const whatwg::Url& url) {
  return is_local_page_any_port(url) && !url.port().has_value();
}

bool is_local_page_any_port(const whatwg::Url& url) {
  return url.scheme() == kLocalScheme && url.has_host() && url.host() == kLocalHost;
}

bool is_local_page_any_form(const whatwg::Url& url) {
  if (is_local_page_any_port(url)) return true;
  return (url.scheme() == "http" || url.scheme() == "https") && url.host() == kLocalHttpHost;
}

}  // namespace trellis
