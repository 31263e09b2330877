#pragma once
// The local origin, from which the framework serves the compiled-in pages: trellis://localhost,
// and its http form http(s)://trellis.localhost.

#include <optional>
#include <string_view>

namespace whatwg {
class Url;
}  // namespace whatwg

namespace trellis {

inline constexpr std::string_view kLocalScheme = "trellis";
inline constexpr std::string_view kLocalHost = "localhost";
// The host of the http form: the scheme's name, a dot and "localhost".
inline constexpr std::string_view kLocalHttpHost = "trellis.localhost";
static_assert(kLocalHttpHost.starts_with(kLocalScheme) &&
              kLocalHttpHost.substr(kLocalScheme.size()) == ".localhost");

// `path` (with an optional query) resolved against trellis://localhost/.
std::optional<whatwg::Url> local_url(std::string_view path);

// Three views of the local origin, strictest first. Local command grants go to exactly
// trellis://localhost; the scheme handler serves any trellis://localhost address WebKit hands it,
// with a port or not; the navigation policy keeps both forms in the window, on any port.
bool is_local_page(const whatwg::Url& url);           // trellis://localhost, no port
bool is_local_page_any_port(const whatwg::Url& url);  // trellis://localhost:*
bool is_local_page_any_form(const whatwg::Url& url);  // that, or http(s)://trellis.localhost:*

}  // namespace trellis
