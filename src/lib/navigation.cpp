#include "lib/navigation.h"

#include <system_error>
#include <thread>

#include "lib/app_state.h"
#include "lib/sign_in.h"
#include "lib/window_handlers.h"
#include "trellis/fatal.h"
#include "trellis/plugins/opener_plugin.h"
#include "trellis/window.h"

namespace quenlodar {

namespace {

// A page loads frames, runs scripts and refreshes without the person; such a navigation may not
// start the desktop's handlers. WebKitGTK does not tell a sub-frame's navigation from one of the
// main frame, so this holds for both; links and forms, scripted or not, and redirects keep going.
bool loads_without_the_person(const trellis::Navigation& navigation) {
  return navigation.cause == trellis::NavigationCause::Other && !navigation.user_gesture &&
         !navigation.redirect;
}

}  // namespace

bool on_navigation(const trellis::App& app, const trellis::Navigation& navigation) {
  const whatwg::Url& url = navigation.url;
  auto& state = app.state<AppState>();
  if (state.take_allow_once_if_equal(url)) return true;
  const whatwg::Url server = current_server_url(state);
  const UrlClass url_class = classify_url(url, server);
  if (url_class == UrlClass::InApp) return true;
  if (!loads_without_the_person(navigation)) dispatch_outside_url(app, url, server, url_class);
  return false;
}

void on_new_window(const trellis::App& app, const trellis::Navigation& request) {
  const whatwg::Url& url = request.url;
  auto& state = app.state<AppState>();
  const whatwg::Url server = current_server_url(state);
  const UrlClass url_class = classify_url(url, server);
  if (url_class != UrlClass::InApp) {
    dispatch_outside_url(app, url, server, url_class);
    return;
  }
  if (auto window = app.get_window(kMainWindow)) (void)window->navigate(url);
}

void dispatch_outside_url(const trellis::App& app, const whatwg::Url& url,
                          const whatwg::Url& server, UrlClass url_class) {
  switch (url_class) {
    case UrlClass::SystemHandler:
      (void)app.state<trellis::Opener>().open_url(url.href());
      break;
    case UrlClass::SignInRoute:
      try {
        std::thread(desktop_sign_in, app, server, url).detach();
      } catch (const std::system_error& error) {
        trellis::fatal(std::string("failed to spawn thread: ") + error.what());
      }
      break;
    case UrlClass::InApp:
    case UrlClass::Blocked:
      break;
  }
}

}  // namespace quenlodar
