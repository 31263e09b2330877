#pragma once
// The two addresses of the desktop sign-in hand-off.

#include <optional>
#include <string>

#include "whatwg/url.h"

namespace quenlodar {

// The server address joined with "/auth/desktop"; none when the join fails.
std::optional<whatwg::Url> sign_in_probe_url(const whatwg::Url& server);

// The probe address with "?to=" and the sign-in address's full text, form-urlencoded.
std::string sign_in_handoff_url(const whatwg::Url& probe, const whatwg::Url& sign_in);

}  // namespace quenlodar
