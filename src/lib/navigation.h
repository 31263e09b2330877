#pragma once
// The window's navigation policy: every navigation and every new-window request of "main" is
// judged against the current server address.

#include "lib/url_class.h"
#include "trellis/app.h"
#include "trellis/window.h"
#include "whatwg/url.h"

namespace quenlodar {

// True lets the navigation proceed. The sign-in fallback's one-time pass goes through unjudged;
// every other navigation is judged by judge_navigation.
bool on_navigation(const trellis::App& app, const trellis::Navigation& navigation);
// Always denied: on a person's gesture an in-app address loads in "main" instead of a new window
// and an outside one goes out (judge_new_window).
void on_new_window(const trellis::App& app, const trellis::Navigation& request);
// Hands what does not stay in the window to the desktop, or starts the sign-in hand-off.
void dispatch_outside_url(const trellis::App& app, const whatwg::Url& url,
                          const whatwg::Url& server, UrlClass url_class);

}  // namespace quenlodar
