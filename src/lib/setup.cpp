/*
 * Brings the application up in order: shared state, tray icon, link handling, then the main
 * window. The state comes first because the link and navigation handlers look it up through the
 * application. The window's callbacks pass each event on to handlers that take the application as
 * an argument. A failed tray, listener or window ends setup with its error.
 */
#include "lib/setup.h"

#include <memory>

#include "lib/app_state.h"
#include "lib/deep_link_handlers.h"
#include "lib/deep_link_path.h"
#include "lib/navigation.h"
#include "lib/page_global.h"
#include "lib/sign_in_slot.h"
#include "lib/window_handlers.h"
#include "settings/settings_file.h"
#include "trellis/deep_link.h"
#include "trellis/menu.h"
#include "trellis/tray.h"
#include "trellis/window.h"

namespace quenlodar {
namespace {

trellis::Menu tray_menu() {
  trellis::Menu menu;
  menu.append({"tray-open", "Open Quenlodar", true})
      .append({"change-server", "Change Server\u2026", true})
      .append_separator()
      .append({"quit", "Quit Quenlodar", true});
  return menu;
}

// A failure stops the registration of the schemes after it; setup goes on regardless.
void register_link_schemes(const trellis::DeepLink& deep_link) {
  for (const auto& scheme : deep_link.schemes()) {
    if (!deep_link.register_scheme(scheme).ok()) return;
  }
}

// Keeps the path of a link that is already there at start-up. The main window does not exist yet,
// so the path waits in AppState until open_server takes it.
void keep_start_up_link(const trellis::App& app, const trellis::DeepLink& deep_link) {
  auto links = deep_link.current_links();
  if (!links) return;
  if (auto path = deep_link_path(*links)) app.state<AppState>().replace_pending_path(*path);
}

}  // namespace

trellis::Status setup(trellis::App& app) {
  remove_unfinished_saves(app.path());
  // AppState holds mutexes and can be neither copied nor moved, so it is constructed where it will
  // live.
  app.manage_in_place<AppState>(load_settings(app.path()));
  app.manage_in_place<SignInSlot>();
  app.on_menu_event(on_menu_event);

  trellis::TrayIconBuilder tray{std::string(kMainTray)};
  tray.tooltip("Quenlodar")
      .menu(tray_menu())
      .show_menu_on_left_click(false)
      .on_tray_icon_event(on_tray_icon_event);
  // Without a default window icon, the tray is built with no icon set.
  if (const auto& icon = app.context().default_window_icon) {
    tray.icon(trellis::TrayImage::copy_of(*icon));
  }
  if (auto built = tray.build(app); !built) return built.error();

  const auto& deep_link = app.state<trellis::DeepLink>();
  register_link_schemes(deep_link);
  // The start-up link is stored before listening begins, so the path of a later link event can
  // replace it and not the reverse.
  keep_start_up_link(app, deep_link);
  // The listener keeps its own copy of app, because it runs after this function's reference may
  // have ended.
  if (auto listening =
          app.listen(trellis::kDeepLinkEvent,
                     [app](const trellis::Event& event) mutable { on_deep_link(app, event); });
      !listening) {
    return listening.error();
  }

  const std::string version = app.package_info().package_version.to_string();
  auto window =
      trellis::WindowBuilder(app, std::string(kMainWindow), trellis::WindowUrl::local("index.html"))
          .title("Quenlodar")
          .inner_size(1280, 820)
          .min_inner_size(960, 600)
          .initialization_script(page_global_script(version, "linux"))
          .on_navigation([app](const trellis::Navigation& navigation) mutable {
            return on_navigation(app, navigation);
          })
          .on_new_window(
              [app](const trellis::Navigation& request) mutable { on_new_window(app, request); })
          .on_web_process_terminated([app, deaths = std::make_shared<WebProcessDeaths>()](
                                         trellis::WebProcessTermination reason) {
            // The shared_ptr makes copies of this callback work on the same WebProcessDeaths
            // object, so what one call records is there for the next.
            on_web_process_terminated(app, *deaths, reason);
          })
          .build();
  if (!window) return window.error();
  return {};
}

}  // namespace quenlodar
