#pragma once
// The two addresses of the desktop sign-in hand-off.

#include <optional>
#include <string>

#include "whatwg/url.h"

namespace quenlodar {

// The server's origin (scheme, host, port) with the path "/auth/desktop": a user name and password
// of the address stay out. None when the server has no such origin.
std::optional<whatwg::Url> sign_in_probe_url(const whatwg::Url& server);

// The probe address with "?to=" and the sign-in address's full text, form-urlencoded.
std::string sign_in_handoff_url(const whatwg::Url& probe, const whatwg::Url& sign_in);

}  // namespace quenlodar
