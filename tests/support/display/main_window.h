#pragma once
// What every display case does around its checks: a context whose local pages may call the
// commands a case grants, an app with the window "main" built in its setup, and the app's run.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "trellis/app.h"
#include "trellis/context.h"
#include "trellis/window.h"

namespace test_support {

// Lets local pages in the window "main" call each command key of `granted`.
void grant_local_calls(trellis::AppContext& context, const std::vector<std::string>& granted);

// The local files of a page that runs one script: /index.html loads /app.js.
std::map<std::string, std::string> script_page(std::string script);

// The window "main" that the app builds in its setup.
struct MainWindow {
  MainWindow() = default;
  MainWindow(trellis::WindowUrl url) : url(std::move(url)) {}

  trellis::WindowUrl url = trellis::WindowUrl::local("index.html");
  std::function<void(trellis::WindowBuilder&)> configure;  // before the build
  std::function<void(const trellis::Window&)> built;       // after it
};

// Builds the app from the builder and the context and runs it; returns 1 only when the app cannot
// be built.
int run_app(trellis::Builder& builder, trellis::AppContext context,
            trellis::RunEventHandler on_event = {});

// The same with a setup that builds `main` (the builder keeps its plugins and command handler).
int run_main_window(trellis::Builder& builder, trellis::AppContext context, MainWindow main = {},
                    trellis::RunEventHandler on_event = {});

// Calls `on_report` with the JSON a page writes into its title (any title starting with '{').
void on_title_report(const trellis::Window& window,
                     std::function<void(const nlohmann::json&)> on_report);

}  // namespace test_support
