#pragma once
// The small world of the notification display tests: a private home, a test context whose pages
// carry the real page API scripts, and ways to call a plugin's command as the bridge would and wait
// for the answer on the main context.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scratch_home.h"
#include "trellis/app.h"
#include "trellis/command.h"
#include "trellis/context.h"
#include "trellis/plugin.h"
#include "trellis/window.h"

namespace notify_test {

inline constexpr const char* kProductName = "Notify Test";

// The private folder of this test process; HOME and the XDG folders live under it.
using test_support::scratch;
void prepare_environment();
using test_support::write_file;

// Spins the default main context until `done` holds; false when `seconds` pass first.
bool spin_until(const std::function<bool()>& done, int seconds = 20);

// Ends the running app with 0, or 1 when the current test has failed.
void finish(const trellis::App& app);

// ---- calling a plugin directly ------------------------------------------------------------

// NOLINTNEXTLINE(bugprone-exception-escape): its implicit members only move and free JSON values
struct Answer {
  bool handled = false;  // the plugin took the command
  bool answered = false;
  bool ok = false;
  nlohmann::json value;  // the value, or the rejection text
};

// Calls "plugin:<name>|<command>" on the plugin from the window, as the bridge would after the
// grants let it through, and waits for the answer.
Answer call(trellis::Plugin& plugin, const trellis::Window& window, const std::string& command,
            nlohmann::json args = nlohmann::json::object());

// ---- the test context ---------------------------------------------------------------------

// A context with the framework's and the notification plugin's page scripts, the local files
// given, and grants for local pages in the window "main" for each key of `granted`.
trellis::AppContext page_context(std::map<std::string, std::string> files,
                                 const std::vector<std::string>& granted);

// An app built from `context` with the plugins given.
trellis::App build_app(trellis::AppContext context,
                       std::vector<std::unique_ptr<trellis::Plugin>> plugins,
                       trellis::CommandHandler handler = {}, trellis::SetupHook setup = {});

// The window "main" on a blank local page, built at once on the main thread.
trellis::Window blank_window(const trellis::App& app);

// Calls `on_report` with the JSON a page writes into its title (any title starting with '{').
void on_title_report(const trellis::Window& window,
                     std::function<void(const nlohmann::json&)> on_report);

// ---- loopback HTTP ------------------------------------------------------------------------

}  // namespace notify_test
