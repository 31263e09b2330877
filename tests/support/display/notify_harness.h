#pragma once
// The small world of the notification display tests: a test context whose pages carry the real
// page API scripts, and ways to call a plugin's command as the bridge would and wait for the
// answer on the main context.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "main_window.h"
#include "test_process.h"
#include "trellis/app.h"
#include "trellis/command.h"
#include "trellis/context.h"
#include "trellis/plugin.h"
#include "trellis/window.h"

namespace notify_test {

inline constexpr const char* kProductName = "Notify Test";

// The private folder of this test process; HOME and the XDG folders live under it.
using test_support::scratch;
using test_support::spin_until;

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

// An app with one plugin and its window "main" on a blank local page, for calling the plugin
// directly; the app does not run.
struct Direct {
  trellis::Plugin* plugin;
  trellis::App app;
  trellis::Window window;
};
Direct direct_app(std::unique_ptr<trellis::Plugin> plugin);

// ---- the test context ---------------------------------------------------------------------

// A context with the framework's and the notification plugin's page scripts, the local files
// given, and grants for local pages in the window "main" for each key of `granted`.
trellis::AppContext page_context(std::map<std::string, std::string> files,
                                 const std::vector<std::string>& granted);

// The notification and badge plugins, as the program registers them.
std::vector<std::unique_ptr<trellis::Plugin>> notification_and_badge_plugins();

// A builder with the plugins given and the command handler.
trellis::Builder builder_with(std::vector<std::unique_ptr<trellis::Plugin>> plugins,
                              trellis::CommandHandler handler);

using test_support::MainWindow;
using test_support::on_title_report;
using test_support::run_main_window;
using test_support::script_page;

}  // namespace notify_test
