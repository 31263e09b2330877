#pragma once
// The navigation policy's judgement of one address against the current server address.

#include <array>
#include <cstdint>
#include <string_view>

#include "settings/loopback_hosts.h"
#include "whatwg/url.h"

namespace quenlodar {

enum class UrlClass : std::uint8_t {
  InApp = 0,          // loads in the window
  SystemHandler = 1,  // goes to the desktop's default handler
  SignInRoute = 2,    // starts the desktop sign-in hand-off
  Blocked = 3,        // refused
};

// Sign-in and payment pages that may load in the window over https. Exact hosts only.
inline constexpr std::array<std::string_view, 5> PROVIDER_HOSTS = {
    "accounts.google.com", "login.microsoftonline.com", "login.live.com", "checkout.stripe.com",
    "billing.stripe.com"};

UrlClass classify_url(const whatwg::Url& url, const whatwg::Url& server);

// An https host whose first label begins with "api" under the parent domain of the server's host;
// with a loopback server, any http(s) address on a loopback host.
bool is_api_sibling(const whatwg::Url& url, const whatwg::Url& server);

// True when `text` holds a byte other than a-z, 0-9, '_' and '-'.
bool has_byte_outside_slug_set(std::string_view text);

}  // namespace quenlodar
