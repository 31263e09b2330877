#pragma once
// Links of the program's own scheme and the in-app paths they stand for.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "identity/app_identity.h"
#include "whatwg/url.h"

namespace quenlodar {

// The in-app path of the first link of the scheme: the link's host becomes the first segment,
// one trailing '/' goes, a query (even an empty one) stays. Always begins with exactly one '/'.
// None when no link has the scheme.
std::optional<std::string> deep_link_path(std::span<const whatwg::Url> links);

// The page of the server that an in-app path stands for: the path joined to the server address.
// None when the join fails or leaves the server's origin: on a web address a backslash counts as a
// slash, so a path such as "/\\host/p" would name another server.
std::optional<whatwg::Url> in_app_target(const whatwg::Url& server, std::string_view path);

// The payload of "deep-link://new-url": a JSON array of strings that all parse as URLs, white
// space allowed around it. None for anything else.
std::optional<std::vector<whatwg::Url>> read_deep_link_payload(std::string_view payload);

}  // namespace quenlodar
