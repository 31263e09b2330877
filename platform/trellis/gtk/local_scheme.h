#pragma once
// The local pages, served from the custom scheme trellis at trellis://localhost.

#include <webkit2/webkit2.h>

namespace trellis::gtk {

struct AppCore;

// Registers the scheme on the web context: secure (a secure context for the local pages),
// CORS-enabled (so fetches of the local pages to http and https servers behave as in a browser)
// and display-isolated (pages of other schemes cannot show, frame or open the local pages).
void register_local_scheme(WebKitWebContext* context, AppCore& core);

}  // namespace trellis::gtk
