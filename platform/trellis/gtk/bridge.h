#pragma once
// The command bridge's native end: one call from a page, checked and routed.

#include <webkit2/webkit2.h>

#include "trellis/app.h"
#include "trellis/window.h"

namespace trellis::gtk {

// The name of the script message handler that pages post their calls to.
inline constexpr const char* kBridgeHandlerName = "trellis";

// Takes one call (main thread): checks the launch key, then the authority for the calling window
// and the page that sent the call, then hands it to the plugin it names or to the program's
// command handler.
// Every call gets exactly one answer through `reply`.
void handle_bridge_call(const App& app, const Window& caller, JSCValue* message,
                        WebKitScriptMessageReply* reply);

// Readies the script engine that reads calls in this process, once the main loop is idle: the
// first script context of a process costs several times what later ones do, and without this the
// first call of the first page would pay it while the page waits.
void warm_up_call_reading();

}  // namespace trellis::gtk
