#pragma once
// Who may make the window do what: the navigation policy's rules over what the web view tells of
// one navigation or new-window request, once its address has been classified.

#include <cstdint>

#include "lib/url_class.h"
#include "trellis/navigation.h"

namespace quenlodar {

// What becomes of one navigation that the sign-in fallback's pass did not let through.
struct NavigationVerdict {
  bool load = false;      // it proceeds in the window
  bool hand_out = false;  // it goes to dispatch_outside_url
  bool operator==(const NavigationVerdict&) const = default;
};

// A local page loads only when the program asked for it or the window shows a local page already
// (the start page among its own pages). A web address of another site goes out unless a frame or
// script loaded it without the person; an address for another program goes out only on a person's
// gesture; the sign-in route always starts the hand-off.
NavigationVerdict judge_navigation(const trellis::Navigation& navigation, UrlClass url_class);

enum class NewWindowVerdict : std::uint8_t {
  Refuse,        // nothing happens
  LoadInWindow,  // "main" navigates to the address instead of a new window
  HandOut,       // dispatch_outside_url
};

// Only a person's gesture opens anything, as a browser's pop-up blocker does; about:, blob:, data:
// and local pages never load in the window this way.
NewWindowVerdict judge_new_window(const trellis::Navigation& request, UrlClass url_class);

}  // namespace quenlodar
