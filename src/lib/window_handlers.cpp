/*
 * Turns events from the run loop, the menu, the tray and the web process into actions on the
 * window labelled kMainWindow. Each handler looks the window up afresh, so a missing one makes the
 * window step do nothing. Hiding on close and showing from the tray belong together: the window is
 * hidden only while a hosted tray icon can bring it back.
 */
#include "lib/window_handlers.h"

#include <cstdio>

#include "lib/deep_link_handlers.h"
#include "trellis/local_origin.h"
#include "trellis/window.h"
#include "whatwg/url.h"

namespace quenlodar {
namespace {

// The start page with its server chooser open.
void open_chooser(const trellis::App& app) {
  auto window = app.get_window(kMainWindow);
  if (!window) return;
  if (auto chooser = trellis::local_url("index.html?choose=1")) {
    (void)window->navigate(*chooser);
  }
  show_main_window(app);
}

// A tray icon that exists but isn't hosted counts as none, since nobody could click it.
bool tray_shows_the_program(const trellis::App& app) {
  const auto tray = app.tray_by_id(kMainTray);
  return tray && tray->hosted();
}

}  // namespace

void on_run_event(trellis::App& app, trellis::RunEvent& event) {
  // Other events, and close requests of other windows, keep their default handling.
  if (event.kind() != trellis::RunEvent::Kind::WindowCloseRequested ||
      event.window_label() != kMainWindow) {
    return;
  }
  // Must come before both outcomes: without it the window would be closed rather than hidden.
  event.prevent();
  // A hidden window comes back only through the tray: where no tray shows the program (none on
  // the desktop, or no session bus), closing quits as "Quit Quenlodar" does.
  if (!tray_shows_the_program(app)) {
    app.exit(0);
    return;
  }
  if (auto window = app.get_window(kMainWindow)) (void)window->hide();
}

void on_menu_event(trellis::App& app, const trellis::MenuEvent& event) {
  const std::string& id = event.id;
  // An id that matches no branch is ignored, so a new menu item needs its own branch here.
  if (id == "tray-open") {
    show_main_window(app);
  } else if (id == "change-server") {
    open_chooser(app);
  } else if (id == "quit") {
    app.exit(0);
  } else if (id == "home") {
    open_path_in_app(app, "/");
  } else if (id == "back") {
    eval_in_main(app, "history.back()");
  } else if (id == "forward") {
    eval_in_main(app, "history.forward()");
  } else if (id == "reload") {
    eval_in_main(app, "location.reload()");
  }
}

void on_tray_icon_event(const trellis::TrayIcon& tray, const trellis::TrayEvent& event) {
  // Acting on the release alone shows the window once per click, not again for the press.
  if (event.kind == trellis::TrayEvent::Kind::Click && event.button == trellis::MouseButton::Left &&
      event.state == trellis::MouseButtonState::Up) {
    show_main_window(tray.app());
  }
}

void on_web_process_terminated(const trellis::App& app, WebProcessDeaths& deaths,
                               trellis::WebProcessTermination reason) {
  // Recorded before the window is looked up, so a death counts even when there is no window to
  // reload.
  const bool again_and_again = deaths.again_and_again(WebProcessDeaths::Clock::now());
  const std::string_view what = trellis::to_string(reason);
  const char* next =
      again_and_again ? ", the third time or more within a minute; the window stays on the start "
                        "page until Try again."
                      : "; the window loads the start page again.";
  // A string_view need not end in a zero byte, so its length is passed along with the pointer.
  std::fprintf(stderr, "The page's web process %.*s%s\n", static_cast<int>(what.size()),
               what.data(), next);
  auto window = app.get_window(kMainWindow);
  if (!window) return;
  // With deaths at 0, 20 and 40 seconds, the first two load the plain start page and the third
  // opens the offline one.
  if (auto start = trellis::local_url(again_and_again ? "index.html?offline=1" : "index.html")) {
    (void)window->navigate(*start);
  }
}

void show_main_window(const trellis::App& app) {
  auto window = app.get_window(kMainWindow);
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

void eval_in_main(const trellis::App& app, std::string script) {
  if (auto window = app.get_window(kMainWindow)) (void)window->eval(std::move(script));
}

}  // namespace quenlodar
