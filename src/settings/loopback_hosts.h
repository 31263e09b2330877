#pragma once
// The hosts on which plain http is trusted: the machine itself.

#include <array>
#include <string_view>

#include "whatwg/url.h"

namespace quenlodar {

// As the URL parser writes them, so LOCALHOST, 127.1 and [0:0:0:0:0:0:0:1] match too.
inline constexpr std::array<std::string_view, 3> LOOPBACK_HOSTS = {"localhost", "127.0.0.1",
                                                                   "[::1]"};

// True when the address has a host and it is one of LOOPBACK_HOSTS; the port plays no part.
bool is_loopback_host(const whatwg::Url& url);

}  // namespace quenlodar
