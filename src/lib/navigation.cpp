/*
 * Carries out the verdicts of the navigation rules for the main window. Both hooks classify the
 * requested URL against the server address and ask the matching judge function. What must leave
 * the window goes to dispatch_outside_url, which uses the opener or starts desktop_sign_in.
 */
#include "lib/navigation.h"

#include <system_error>
#include <thread>

#include "lib/app_state.h"
#include "lib/navigation_rules.h"
#include "lib/sign_in.h"
#include "lib/sign_in_slot.h"
#include "lib/window_handlers.h"
#include "trellis/fatal.h"
#include "trellis/plugins/opener_plugin.h"
#include "trellis/window.h"

namespace quenlodar {

bool on_navigation(const trellis::App& app, const trellis::Navigation& navigation) {
  const whatwg::Url& url = navigation.url;
  auto& state = app.state<AppState>();
  // A match uses the pass up, so the same address is judged normally the next time.
  if (state.take_allow_once_if_equal(url)) return true;
  // The server is read afresh for each navigation, so a changed server counts from the next one.
  const whatwg::Url server = current_server_url(state);
  const UrlClass url_class = classify_url(url, server);
  const NavigationVerdict verdict = judge_navigation(navigation, url_class);
  // Handing the address out does not decide the load; the answer comes from verdict.load alone.
  if (verdict.hand_out) dispatch_outside_url(app, url, server, url_class);
  return verdict.load;
}

void on_new_window(const trellis::App& app, const trellis::Navigation& request) {
  auto& state = app.state<AppState>();
  const whatwg::Url server = current_server_url(state);
  const UrlClass url_class = classify_url(request.url, server);
  switch (judge_new_window(request, url_class)) {
    case NewWindowVerdict::Refuse:
      break;
    case NewWindowVerdict::LoadInWindow:
      if (auto window = app.get_window(kMainWindow)) (void)window->navigate(request.url);
      break;
    case NewWindowVerdict::HandOut:
      dispatch_outside_url(app, request.url, server, url_class);
      break;
  }
}

void dispatch_outside_url(const trellis::App& app, const whatwg::Url& url,
                          const whatwg::Url& server, UrlClass url_class) {
  switch (url_class) {
    case UrlClass::SystemHandler:
      (void)app.state<trellis::Opener>().open_url(url.href());
      break;
    case UrlClass::SignInRoute:
      // While a probe runs, the link waits for its answer: no thread of its own.
      if (!app.state<SignInSlot>().offer({server, url})) break;
      try {
        // The thread gets its own copies of app, server and url, because a detached thread can
        // outlive the references passed in here.
        std::thread(desktop_sign_in, app, server, url).detach();
      } catch (const std::system_error& error) {
        trellis::fatal(std::string("failed to spawn thread: ") + error.what());
      }
      break;
    // Neither class leaves the window, so a call with one of them does nothing.
    case UrlClass::InApp:
    case UrlClass::Blocked:
      break;
  }
}

}  // namespace quenlodar
