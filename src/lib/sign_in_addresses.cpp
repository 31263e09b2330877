/*
 * Derives both addresses from parsed URLs, the hand-off address extending the probe address.
 */
#include "lib/sign_in_addresses.h"

namespace quenlodar {

std::optional<whatwg::Url> sign_in_probe_url(const whatwg::Url& server) {
  const whatwg::Origin origin = server.origin();
  if (origin.opaque) return std::nullopt;
  return whatwg::parse(origin.serialize() + "/auth/desktop");
}

std::string sign_in_handoff_url(const whatwg::Url& probe, const whatwg::Url& sign_in) {
  // Encoding keeps a '&' or '#' inside the sign-in address from ending the "to" value early.
  return probe.href() + "?to=" + whatwg::form_urlencode(sign_in.href());
}

}  // namespace quenlodar
