/*
 * Routes incoming links to the main window. A link's path is navigated to at once when the window
 * already shows the current server, and is otherwise stored in AppState, where open_server picks
 * it up.
 */
#include "lib/deep_link_handlers.h"

#include <cstdio>

#include "lib/app_state.h"
#include "lib/deep_link_path.h"
#include "lib/window_handlers.h"
#include "trellis/deep_link.h"
#include "trellis/window.h"

namespace quenlodar {

void on_deep_link(const trellis::App& app, const trellis::Event& event) {
  const auto links = read_deep_link_payload(event.payload);
  if (!links) return;
  if (auto path = deep_link_path(*links)) {
    open_path_in_app(app, std::move(*path));
  } else {
    // A well-formed payload without a link of the scheme still brings up the window.
    show_main_window(app);
  }
}

void open_path_in_app(const trellis::App& app, std::string path) {
  auto& state = app.state<AppState>();
  const whatwg::Url server = current_server_url(state);
  if (auto window = app.get_window(kMainWindow)) {
    auto shown = window->url();
    // When the address cannot be read, the window counts as not being on the server and the path
    // is kept.
    if (shown.ok() && same_origin(shown.value(), server)) {
      auto target = in_app_target_or_drop(server, path);
      // Reading the address may have waited for the event loop, so the window is looked up afresh
      // before it is navigated.
      auto again = app.get_window(kMainWindow);
      if (target && again) (void)again->navigate(*target);
      show_main_window(app);
      return;
    }
  }
  state.replace_pending_path(std::move(path));
  show_main_window(app);
}

std::optional<whatwg::Url> in_app_target_or_drop(const whatwg::Url& server, std::string_view path) {
  auto target = in_app_target(server, path);
  if (!target) std::fputs("Dropped a quenlodar link: its page is not on the server.\n", stderr);
  return target;
}

void on_second_instance(trellis::App& app, const std::vector<std::string>& argv,
                        const std::string& /*cwd*/) {
  // Without a managed DeepLink the arguments are ignored and the window is still shown.
  if (const auto* deep_link = app.try_state<trellis::DeepLink>()) deep_link->handle_cli(argv);
  show_main_window(app);
}

}  // namespace quenlodar
