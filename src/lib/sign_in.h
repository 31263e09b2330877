#pragma once
#include <string>

#include "trellis/app.h"
#include "whatwg/url.h"

namespace quenlodar {

// The body of the sign-in thread, started for a link that SignInSlot::offer took: asks the server
// whether it offers the desktop sign-in. A redirect sends the system browser to the server's
// desktop sign-in address; anything else lets the sign-in address load once in the window. The
// answer goes to the link clicked last while the probe ran (see SignInSlot).
void desktop_sign_in(const trellis::App& app, const whatwg::Url& server,
                     const whatwg::Url& sign_in);

// The user-agent of the probe: "quenlodar-desktop/" and the program's version.
std::string sign_in_user_agent(const trellis::App& app);

}  // namespace quenlodar
