/*
 * Settles where a clicked sign-in link continues: in the system browser or in the window. Each
 * pass of the loop probes one server, then trades the answer at SignInSlot for the link to act on,
 * which may be newer than the one passed in. The loop ends only when settle frees the slot, and
 * only then is the link opened or loaded.
 */
#include "lib/sign_in.h"

#include <chrono>

#include "http/get.h"
#include "lib/app_state.h"
#include "lib/sign_in_addresses.h"
#include "lib/sign_in_slot.h"
#include "lib/window_handlers.h"
#include "trellis/plugins/opener_plugin.h"
#include "trellis/window.h"

namespace quenlodar {
namespace {

constexpr std::chrono::seconds kProbeTimeLimit{5};

bool answers_with_redirect(const whatwg::Url& probe, const std::string& user_agent) {
  // A request that fails or outlasts the limit yields no Status and so counts as no redirect.
  const auto outcome = http::get(probe.href(), kProbeTimeLimit, {.user_agent = user_agent});
  const auto* status = std::get_if<http::Status>(&outcome);
  return status != nullptr && status->code >= 300 && status->code <= 399;
}

}  // namespace

std::string sign_in_user_agent(const trellis::App& app) {
  return "quenlodar-desktop/" + app.package_info().package_version.to_string();
}

void desktop_sign_in(const trellis::App& app, const whatwg::Url& server,
                     const whatwg::Url& sign_in) {
  auto& slot = app.state<SignInSlot>();
  // Starts as true so that the first probe runs before settle is asked.
  SignInSlot::Settled settled{{server, sign_in}, true};
  std::optional<whatwg::Url> probe;
  bool redirect = false;
  while (settled.probe_again) {
    probe = sign_in_probe_url(settled.request.server);
    // Without a probe address this is false, so *probe below is read only when it holds a value.
    redirect = probe && answers_with_redirect(*probe, sign_in_user_agent(app));
    settled = slot.settle(std::move(settled.request));
  }
  const whatwg::Url& link = settled.request.sign_in;
  if (redirect) {
    (void)app.state<trellis::Opener>().open_url(sign_in_handoff_url(*probe, link));
    return;
  }
  // The pass is stored before the navigation is asked for, so the navigation always finds it.
  app.state<AppState>().replace_allow_once_url(link);
  if (auto window = app.get_window(kMainWindow)) (void)window->navigate(link);
}

}  // namespace quenlodar
