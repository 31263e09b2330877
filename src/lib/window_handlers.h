#pragma once
// The handlers around the one window: closing hides it (quits where no tray shows the program), the
// menu items act on it, a tray click shows it, the death of its web process brings the service
// back; and the two shared window operations.

#include <string>

#include "identity/app_identity.h"
#include "lib/web_process_deaths.h"
#include "trellis/app.h"
#include "trellis/menu.h"
#include "trellis/run_event.h"
#include "trellis/tray.h"
#include "trellis/window.h"

namespace quenlodar {

void on_run_event(trellis::App& app, trellis::RunEvent& event);
void on_menu_event(trellis::App& app, const trellis::MenuEvent& event);
void on_tray_icon_event(const trellis::TrayIcon& tray, const trellis::TrayEvent& event);
// The page's web process has died: one line on standard error, then "main" loads the start page,
// which connects to the server again. From the third death within a minute on, the start page
// opens on its offline screen and stays there until the person tries again. Nothing else of the
// window changes: a hidden window stays hidden.
void on_web_process_terminated(const trellis::App& app, WebProcessDeaths& deaths,
                               trellis::WebProcessTermination reason);

// Unminimize, show and focus "main", each step's failure dropped; nothing without the window.
void show_main_window(const trellis::App& app);
// Runs the script in the page that "main" shows, not awaited; nothing without the window.
void eval_in_main(const trellis::App& app, std::string script);

}  // namespace quenlodar
