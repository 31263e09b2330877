/*
 * Assembles test apps and drives plugin commands on the default main context. A direct call hands
 * an Invocation straight to the plugin, then spins that context until the Responder has filled a
 * shared Answer. Tests that go through a page use page_context and build_app instead, and get
 * their results from the page title. The environment has to be prepared before any thread starts.
 */
#include "notify_harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "context/embedded_config.h"
#include "stand_in_assets.h"

namespace notify_test {

using nlohmann::json;

void prepare_environment() {
  test_support::setup_environment();
  // NOLINTNEXTLINE(concurrency-mt-unsafe): set before the test starts any thread
  setenv("GSETTINGS_BACKEND", "memory", 1);
}

// The condition is tested before the clock, so one that already holds succeeds even with 0
// seconds. Time is read only between iterations, so one long callback can overrun the deadline.
bool spin_until(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The iteration does not block, so the deadline is noticed even when no event arrives; the 1
    // ms sleep keeps an idle wait from using a full core.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

void finish(const trellis::App& app) {
  app.exit(::testing::Test::HasFailure() ? 1 : 0);
}

Answer call(trellis::Plugin& plugin, const trellis::Window& window, const std::string& command,
            json args) {
  // Shared with the responder, which may still write to it after this function has timed out and
  // returned.
  auto answer = std::make_shared<Answer>();
  // A plugin named "demo" and the command "ping" give "plugin:demo|ping".
  const std::string key = "plugin:" + plugin.name() + "|" + command;
  trellis::Responder responder(key, [answer](bool ok, std::string text) {
    answer->answered = true;
    answer->ok = ok;
    answer->value = ok ? json::parse(text) : json(std::move(text));
  });
  {
    // The invocation is destroyed at the end of this block, before the wait, so a late answer
    // cannot rely on it.
    trellis::Invocation invocation(window.app(), window, key, command, std::move(args),
                                   std::move(responder));
    answer->handled = plugin.handle_command(invocation);
  }
  // An unhandled command returns at once. A timeout records a test failure without throwing, and
  // the answer comes back with `answered` still false.
  if (answer->handled) {
    EXPECT_TRUE(spin_until([&] { return answer->answered; })) << key << " was not answered";
  }
  return *answer;
}

trellis::AppContext page_context(std::map<std::string, std::string> files,
                                 const std::vector<std::string>& granted) {
  using quenlodar::context::PAGE_API_SCRIPTS;
  trellis::AppContext context;
  context.config.product_name = kProductName;
  context.config.version_text = "0.1.0";
  context.config.app_identifier = "io.quenlodar.notify-test";
  context.config.local_page_policy = "default-src 'self'; script-src 'self'";
  context.assets =
      std::make_unique<test_support::TestAssets>(std::move(files), std::vector<std::string>{});
  context.package_info.display_name = kProductName;
  context.page_api_scripts = {PAGE_API_SCRIPTS[0], PAGE_API_SCRIPTS[2]};
  context.authority.check_local_calls = true;
  for (const auto& key : granted) {
    trellis::CommandGrant grant;
    grant.window_patterns.emplace_back("main");
    grant.context = trellis::CommandGrant::Context::Local;
    context.authority.allowed_commands[key].push_back(std::move(grant));
  }
  return context;
}

// An empty handler or setup is not passed to the builder. The result is a plain App, which leaves
// no way to report a failed build, so that case prints the error and aborts.
trellis::App build_app(trellis::AppContext context,
                       std::vector<std::unique_ptr<trellis::Plugin>> plugins,
                       trellis::CommandHandler handler, trellis::SetupHook setup) {
  trellis::Builder builder;
  for (auto& plugin : plugins) builder.plugin(std::move(plugin));
  if (handler) builder.command_handler(std::move(handler));
  if (setup) builder.setup(std::move(setup));
  auto app = builder.build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "cannot build the app: %s\n", app.error().message.c_str());
    std::abort();
  }
  return app.value();
}

trellis::Window blank_window(const trellis::App& app) {
  auto window =
      trellis::WindowBuilder(app, "main", trellis::WindowUrl::local("index.html")).build();
  if (!window) {
    std::fprintf(stderr, "cannot build the window: %s\n", window.error().message.c_str());
    std::abort();
  }
  return window.value();
}

void on_title_report(const trellis::Window& window, std::function<void(const json&)> on_report) {
  using Report = std::function<void(const json&)>;
  // The connection owns the heap copy of the callback; the destroy notifier deletes it when the
  // handler is disconnected or the web view is finalized.
  g_signal_connect_data(
      window.web_view(), "notify::title",
      G_CALLBACK(+[](GObject* view, GParamSpec*, gpointer data) {
        const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
        if (title == nullptr || title[0] != '{') return;
        (*static_cast<Report*>(data))(json::parse(title, nullptr, false));
      }),
      new Report(std::move(on_report)),
      [](gpointer data, GClosure*) { delete static_cast<Report*>(data); }, GConnectFlags{});
}

}  // namespace notify_test
