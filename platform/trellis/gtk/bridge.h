#pragma once
// The command bridge's native end: one call from a page, checked and routed.

#include <webkit2/webkit2.h>

#include "trellis/app.h"
#include "trellis/window.h"

namespace trellis::gtk {

// The name of the script message handler that pages post their calls to.
inline constexpr const char* kBridgeHandlerName = "trellis";

// Takes one call (main thread): checks the launch key, then the authority for the calling window
// and its current page, then hands it to the plugin it names or to the program's command handler.
// Every call gets exactly one answer through `reply`.
void handle_bridge_call(App app, const Window& caller, JSCValue* message,
                        WebKitScriptMessageReply* reply);

}  // namespace trellis::gtk
