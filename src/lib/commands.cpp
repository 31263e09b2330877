/*
 * Answers the start page's commands by name. Each handler finds the shared AppState through the
 * application and replies through the invocation, with a result or with a rejection message. A
 * path that a deep link left behind is consumed here, when open_server sends the window to the
 * server.
 */
#include "lib/commands.h"

#include "lib/app_state.h"
#include "lib/deep_link_handlers.h"
#include "lib/set_server_core.h"
#include "settings/set_server_args.h"
#include "settings/settings_view.h"

namespace quenlodar {
namespace {

std::string version_text(const trellis::App& app) {
  return app.package_info().package_version.to_string();
}

void get_settings(trellis::Invocation& call) {
  const auto& state = call.app().state<AppState>();
  call.responder().resolve_json_text(
      write_settings_view(state.settings_view(version_text(call.app()))));
}

void set_server(trellis::Invocation& call) {
  // Unreadable arguments are rejected before the stored settings are looked at.
  auto args = read_set_server_args(call.args());
  if (!args.ok()) {
    call.reject(args.error().message);
    return;
  }
  auto& state = call.app().state<AppState>();
  const auto outcome = run_set_server(state, args.value(), version_text(call.app()),
                                      settings_saver(call.app().path()));
  if (outcome.ok()) {
    call.responder().resolve_json_text(outcome.value());
  } else {
    call.reject(outcome.error().message);
  }
}

void open_server(trellis::Invocation& call) {
  auto& state = call.app().state<AppState>();
  whatwg::Url target = current_server_url(state);
  // Taking the path clears it, so a later open_server goes to the plain server address unless a
  // new link has arrived.
  if (auto path = state.take_pending_path()) {
    // A path that cannot be joined within the server's origin leaves target unchanged, and the
    // window still opens the server's own address.
    if (auto joined = in_app_target_or_drop(target, *path)) target = std::move(*joined);
  }
  if (auto navigated = call.window().navigate(target); !navigated) {
    call.reject(navigated.error().message);
    return;
  }
  call.resolve(nullptr);
}

}  // namespace

void handle_app_command(trellis::Invocation& call) {
  const std::string& name = call.command();
  if (name == "get_settings") {
    get_settings(call);
  } else if (name == "set_server") {
    set_server(call);
  } else if (name == "open_server") {
    open_server(call);
  }
}

}  // namespace quenlodar
