#include "notify_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "context/embedded_config.h"
#include "stand_in_assets.h"
#include "trellis/badge.h"
#include "trellis/notification.h"

namespace notify_test {

using nlohmann::json;

void finish(const trellis::App& app) {
  app.exit(::testing::Test::HasFailure() ? 1 : 0);
}

Answer call(trellis::Plugin& plugin, const trellis::Window& window, const std::string& command,
            json args) {
  auto answer = std::make_shared<Answer>();
  const std::string key = "plugin:" + plugin.name() + "|" + command;
  trellis::Responder responder(key, [answer](bool ok, std::string text) {
    answer->answered = true;
    answer->ok = ok;
    answer->value = ok ? json::parse(text) : json(std::move(text));
  });
  {
    trellis::Invocation invocation(window.app(), window, key, command, std::move(args),
                                   std::move(responder));
    answer->handled = plugin.handle_command(invocation);
  }
  if (answer->handled) {
    EXPECT_TRUE(spin_until([&] { return answer->answered; })) << key << " was not answered";
  }
  return *answer;
}

Direct direct_app(std::unique_ptr<trellis::Plugin> plugin) {
  trellis::Plugin* const raw = plugin.get();
  std::vector<std::unique_ptr<trellis::Plugin>> plugins;
  plugins.push_back(std::move(plugin));
  auto app = builder_with(std::move(plugins), {})
                 .build(page_context({{"/index.html", "<!doctype html>blank"}}, {}));
  if (!app) {
    std::fprintf(stderr, "cannot build the app: %s\n", app.error().message.c_str());
    std::abort();
  }
  // Built at once on the main thread: the app does not run.
  auto window =
      trellis::WindowBuilder(app.value(), "main", trellis::WindowUrl::local("index.html")).build();
  if (!window) {
    std::fprintf(stderr, "cannot build the window: %s\n", window.error().message.c_str());
    std::abort();
  }
  return {raw, app.value(), window.value()};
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
  test_support::grant_local_calls(context, granted);
  return context;
}

std::vector<std::unique_ptr<trellis::Plugin>> notification_and_badge_plugins() {
  std::vector<std::unique_ptr<trellis::Plugin>> plugins;
  plugins.push_back(trellis::notification_plugin());
  plugins.push_back(trellis::window_badge_plugin());
  return plugins;
}

trellis::Builder builder_with(std::vector<std::unique_ptr<trellis::Plugin>> plugins,
                              trellis::CommandHandler handler) {
  trellis::Builder builder;
  for (auto& plugin : plugins) builder.plugin(std::move(plugin));
  if (handler) builder.command_handler(std::move(handler));
  return builder;
}

}  // namespace notify_test
