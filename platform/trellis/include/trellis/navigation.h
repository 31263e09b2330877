#pragma once
// What the framework tells of one navigation decision or new-window request of a web view.

#include <cstdint>
#include <optional>

#include <whatwg/url.h>

namespace trellis {

// How a navigation was started, as WebKit tells it.
enum class NavigationCause : std::uint8_t {
  LinkClicked,
  FormSubmitted,
  BackForward,
  Reload,
  FormResubmitted,
  Other,  // a frame's load, a script, a refresh, the program itself
};

// One navigation decision of the web view, or one request of a page for a new window. WebKitGTK
// does not tell which frame navigates, so a sub-frame's navigation looks like one of the main
// frame.
struct Navigation {
  whatwg::Url url;
  NavigationCause cause = NavigationCause::Other;
  bool user_gesture = false;  // the person started it: a click, a key press
  bool redirect = false;      // it follows a server's redirect of an earlier request
  // The program asked for it: the window's first page, or Window::navigate. Never a page's own
  // navigation, nor one that follows a redirect.
  bool by_program = false;
  // The page that the window's main frame showed when the navigation was asked for: the address of
  // its last committed load; none before the first.
  std::optional<whatwg::Url> shown;
};

}  // namespace trellis
