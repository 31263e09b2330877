// Custom server addresses: anything accepted is an origin that parses back to itself and "/".

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/custom_url.h"
#include "settings/loopback_hosts.h"
#include "whatwg/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenlodar;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto result = normalize_custom_url(input);
  if (!result.ok()) {
    const auto& e = result.error().message;
    // A rejection must carry one of these four messages, so a new message has to be added here
    // too.
    if (e != kEnterAddressMessage && e != kNotWebAddressMessage && e != kNoServerNameMessage &&
        e != kUseHttpsMessage) {
      std::abort();
    }
    return 0;
  }
  const std::string& origin = result.value();
  const auto url = whatwg::parse(origin);
  // The result has no trailing slash, while href() writes the root path, so the two differ by
  // exactly one '/'. A path, query or fragment left in the result would break the equality.
  if (!url || url->href() != origin + "/") std::abort();
  // Plain http passes only for a loopback host.
  if (url->scheme() != "https" && !(url->scheme() == "http" && is_loopback_host(*url)))
    std::abort();
  if (!url->username().empty() || !url->password().empty() || url->query() || url->fragment()) {
    std::abort();
  }
  // Normalising an origin again gives the same origin.
  const auto again = normalize_custom_url(origin);
  if (!again.ok() || again.value() != origin) std::abort();
  return 0;
}
