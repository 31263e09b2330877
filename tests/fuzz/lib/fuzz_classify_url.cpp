// The navigation policy against a few servers: never a crash, and the answers keep their rules.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lib/url_class.h"
#include "settings/server_choice.h"

namespace {

const whatwg::Url& server(std::size_t i) {
  // Each text here has to parse, because the result is dereferenced. The last literal is split
  // because 'c' is a hex digit and would otherwise extend the \xbc escape.
  static const whatwg::Url servers[] = {
      *whatwg::parse("https://app.quenlodar.io"), *whatwg::parse("http://localhost:3000"),
      *whatwg::parse("https://x.y"), *whatwg::parse("http://[::1]:8080/base"),
      *whatwg::parse("https://app.b\xc3\xbc"
                     "cher.example:8443")};
  return servers[i];
}

void check(const whatwg::Url& url, const whatwg::Url& server) {
  using namespace quenlodar;
  const UrlClass found = classify_url(url, server);
  if (static_cast<int>(found) > 3) std::abort();
  if (same_origin(url, server) && found != UrlClass::InApp) std::abort();
  const bool web = url.scheme() == "http" || url.scheme() == "https";
  // Holds in one direction only: a sign-in route must be a web URL on an API sibling, but a
  // sibling need not be a sign-in route.
  if (found == UrlClass::SignInRoute && !(web && is_api_sibling(url, server))) std::abort();
  if (found == UrlClass::Blocked && web) std::abort();
  if (is_api_sibling(url, server) && !web) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto url = whatwg::parse(input);
  if (!url) return 0;
  // The bound 5 has to match the number of servers in the list above.
  for (std::size_t i = 0; i < 5; ++i) check(*url, server(i));
  return 0;
}
