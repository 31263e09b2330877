#pragma once
// The handlers around the one window: closing hides it (quits where no tray shows the program), the
// menu items act on it, a tray click shows it; and the two shared window operations.

#include <string>

#include "identity/app_identity.h"
#include "trellis/app.h"
#include "trellis/menu.h"
#include "trellis/run_event.h"
#include "trellis/tray.h"

namespace quenlodar {

void on_run_event(trellis::App& app, trellis::RunEvent& event);
void on_menu_event(trellis::App& app, const trellis::MenuEvent& event);
void on_tray_icon_event(const trellis::TrayIcon& tray, const trellis::TrayEvent& event);

// Unminimize, show and focus "main", each step's failure dropped; nothing without the window.
void show_main_window(const trellis::App& app);
// Runs the script in the page that "main" shows, not awaited; nothing without the window.
void eval_in_main(const trellis::App& app, std::string script);

}  // namespace quenlodar
