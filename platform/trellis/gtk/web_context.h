#pragma once

#include <webkit2/webkit2.h>

namespace trellis::gtk {

struct AppCore;

// The web context that every web view of the application shares, made on first use (main
// thread): persistent website data and cookies in the application's data folder, and the local
// page scheme.
WebKitWebContext* shared_web_context(AppCore& core);

}  // namespace trellis::gtk
