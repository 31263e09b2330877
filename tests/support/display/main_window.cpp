/*
 * Turns a context and a builder into a running app with one window and lets its pages report back
 * to the test. run_main_window installs a setup hook that builds the window, then leaves building
 * and running the app to run_app. Reports travel through the page title, so they need no command
 * grant.
 */
#include "main_window.h"

#include <webkit2/webkit2.h>

namespace test_support {

// Grants are appended: a key listed twice gets two entries, and entries already in the context
// stay.
void grant_local_calls(trellis::AppContext& context, const std::vector<std::string>& granted) {
  for (const auto& key : granted) {
    trellis::CommandGrant grant;
    grant.window_patterns.emplace_back("main");
    grant.context = trellis::CommandGrant::Context::Local;
    context.authority.allowed_commands[key].push_back(std::move(grant));
  }
}

// The script is a separate file, not inline, so a policy of script-src 'self' admits it without a
// hash.
std::map<std::string, std::string> script_page(std::string script) {
  return {{"/index.html", "<!doctype html><script src=\"/app.js\"></script>"},
          {"/app.js", std::move(script)}};
}

int run_main_window(trellis::Builder& builder, trellis::AppContext context, MainWindow main,
                    trellis::RunEventHandler on_event) {
  builder.setup([main = std::move(main)](trellis::App& app) -> trellis::Status {
    trellis::WindowBuilder window_builder(app, "main", main.url);
    if (main.configure) main.configure(window_builder);
    auto window = window_builder.build();
    // The error becomes the result of the setup, and `built` is not called.
    if (!window) return window.error();
    if (main.built) main.built(window.value());
    return {};
  });
  return run_app(builder, std::move(context), std::move(on_event));
}

int run_app(trellis::Builder& builder, trellis::AppContext context,
            trellis::RunEventHandler on_event) {
  auto app = builder.build(std::move(context));
  if (!app) return 1;
  app.value().run(std::move(on_event));
}

void on_title_report(const trellis::Window& window,
                     std::function<void(const nlohmann::json&)> on_report) {
  using Report = std::function<void(const nlohmann::json&)>;
  g_signal_connect_data(
      window.web_view(), "notify::title",
      G_CALLBACK(+[](GObject* view, GParamSpec*, gpointer data) {
        const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
        // Parsing throws nothing: malformed text such as "{x" reaches the callback as a discarded
        // value.
        if (title == nullptr || title[0] != '{') return;
        (*static_cast<Report*>(data))(nlohmann::json::parse(title, nullptr, false));
      }),
      new Report(std::move(on_report)),
      [](gpointer data, GClosure*) { delete static_cast<Report*>(data); }, GConnectFlags{});
}

}  // namespace test_support
