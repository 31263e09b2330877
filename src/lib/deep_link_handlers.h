#pragma once
// Links of the program's scheme, from the desktop or from a second start.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trellis/app.h"
#include "trellis/events.h"

namespace quenlodar {

// The listener of "deep-link://new-url". A malformed payload is ignored altogether.
void on_deep_link(const trellis::App& app, const trellis::Event& event);
// Opens the path on the server when "main" shows a page of the server; otherwise keeps it for the
// start page's next connection. Either way the window comes to the front. Reading the window's
// address from another thread waits for the event loop.
void open_path_in_app(const trellis::App& app, std::string path);
// in_app_target; when there is none, the link is dropped with one line on standard error.
std::optional<whatwg::Url> in_app_target_or_drop(const whatwg::Url& server, std::string_view path);
// The single-instance callback, on the facility's own thread: the link first, then the window.
void on_second_instance(trellis::App& app, const std::vector<std::string>& argv,
                        const std::string& cwd);

}  // namespace quenlodar
