#pragma once
#include "trellis/app.h"
#include "trellis/result.h"

namespace quenlodar {

// The framework's setup hook, called once on the main thread when the loop is ready: settings and
// application state, the menu listener, tray menu and icon, the link scheme, the start-up link,
// the link listener, and the window "main" on the start page.
trellis::Status setup(trellis::App& app);

}  // namespace quenlodar
