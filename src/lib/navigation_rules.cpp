#include "lib/navigation_rules.h"

#include "trellis/local_origin.h"

namespace quenlodar {
namespace {

bool is_web_address(const whatwg::Url& url) {
  return url.scheme() == "http" || url.scheme() == "https";
}

// A page loads frames, runs scripts and refreshes without the person. WebKitGTK does not tell a
// sub-frame's navigation from one of the main frame, so this holds for both; links and forms,
// scripted or not, and redirects are not such loads.
bool loads_without_the_person(const trellis::Navigation& navigation) {
  return navigation.cause == trellis::NavigationCause::Other && !navigation.user_gesture &&
         !navigation.redirect;
}

// The start page moving among its own pages. Local pages never redirect, so a redirect comes from
// a server that the start page handed the window to.
bool local_page_moves_on(const trellis::Navigation& navigation) {
  return navigation.shown && trellis::is_local_page_any_form(*navigation.shown) &&
         !navigation.redirect;
}

}  // namespace

NavigationVerdict judge_navigation(const trellis::Navigation& navigation, UrlClass url_class) {
  switch (url_class) {
    case UrlClass::InApp:
      // The start page holds the server choice and grants of its own: a page of the server, or a
      // frame in it, may not put it up.
      if (trellis::is_local_page_any_form(navigation.url)) {
        return {.load = navigation.by_program || local_page_moves_on(navigation)};
      }
      return {.load = true};
    case UrlClass::SignInRoute:
      // An address of the service: a page's script sending an expired session to sign in counts
      // like a click. The hand-off's browser launch passes the launch limit.
      return {.hand_out = true};
    case UrlClass::SystemHandler:
      // Another program (mail, phone, a shell) starts only when the person asked for it: a
      // scripted click or form is the page's own doing.
      if (!is_web_address(navigation.url)) return {.hand_out = navigation.user_gesture};
      return {.hand_out = !loads_without_the_person(navigation)};
    case UrlClass::Blocked:
      break;
  }
  return {};
}

NewWindowVerdict judge_new_window(const trellis::Navigation& request, UrlClass url_class) {
  if (!request.user_gesture) return NewWindowVerdict::Refuse;
  switch (url_class) {
    case UrlClass::InApp: {
      // What a frame could put in the window this way is its own content (about:, blob:) or the
      // start page, never a page of the service.
      const std::string& scheme = request.url.scheme();
      if (scheme == "about" || scheme == "blob" || trellis::is_local_page_any_form(request.url)) {
        return NewWindowVerdict::Refuse;
      }
      return NewWindowVerdict::LoadInWindow;
    }
    case UrlClass::SystemHandler:
    case UrlClass::SignInRoute:
      return NewWindowVerdict::HandOut;
    case UrlClass::Blocked:
      break;
  }
  return NewWindowVerdict::Refuse;
}

}  // namespace quenlodar
