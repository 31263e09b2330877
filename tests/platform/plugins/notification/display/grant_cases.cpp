// The program's real context decides which pages reach the desktop: a page of the production
// server may notify and set the badge, a page of a loopback server may not.

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "context/app_context.h"
#include "context/asset_table.h"
#include "notify_harness.h"
#include "notify_private_bus.h"
#include "stand_in_server.h"
#include "test_support/loopback_server.h"
#include "trellis/badge.h"
#include "trellis/notification.h"

namespace {

using nlohmann::json;

// Reports through the title: a refused page cannot call back.
const char* kRemotePage = R"HTML(<!doctype html><html><head><script>
(async () => {
  const settle = (p) => p.then((v) => ({ value: v }), (e) => ({ error: e }));
  const invoke = window.__TRELLIS__.core.invoke;
  const r = {};
  for (let i = 0; i < 200 && Notification.permission === "default"; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  r.permission = Notification.permission;
  const n = new Notification("Remote", { body: "From the server" });
  r.event = await new Promise((resolve) => {
    n.onshow = () => resolve("show");
    n.onerror = () => resolve("error");
  });
  r.notify = await settle(invoke("plugin:notification|notify", { title: "Direct" }));
  r.badge = await settle(invoke("plugin:window|set_badge_count", { label: "main", value: 1 }));
  r.settings = await settle(invoke("get_settings", {}));
  document.title = JSON.stringify(r);
})().catch((e) => { document.title = JSON.stringify({ thrown: String(e) }); });
</script></head><body>remote</body></html>)HTML";

// Builds the context the program itself runs with, embedded assets included, so these cases
// exercise its own grants. The cases in page_cases.cpp name the allowed commands in the test
// instead.
trellis::AppContext real_context() {
  return quenlodar::context::build_app_context(quenlodar::context::embedded_asset_table());
}

// Expected on both pages, as neither may call get_settings. The handler each test passes to
// builder_with resolves what reaches it with null, so a call let through would settle to a value
// instead of this error.
const json kRefusedSettings = {{"error", "Command get_settings not allowed by ACL"}};

// A notification server runs here too, so that the error event comes from the refusal and not from
// a desktop without a server.
TEST(NotificationGrants, LoopbackPageIsRefused) {
  notify_test::start_private_bus();
  notify_test::StandInServer server;
  test_support::LoopbackServer http({{"/", {"text/html", kRemotePage, {}}}});
  auto builder =
      notify_test::builder_with(notify_test::notification_and_badge_plugins(),
                                [](trellis::Invocation& call) { call.resolve(nullptr); });
  notify_test::MainWindow main{trellis::WindowUrl::external(*whatwg::parse(http.url("/")))};
  main.built = [&](const trellis::Window& window) {
    // The report comes after built has returned, so app is captured by value, while the test's
    // locals can be captured by reference because they outlive run_main_window.
    notify_test::on_title_report(window, [&, app = window.app()](const json& r) {
      EXPECT_FALSE(r.contains("thrown")) << r;
      // The page polls for up to 200 steps of 10 ms, about two seconds, until the permission
      // leaves "default"; an answer later than that would show up here as "default".
      EXPECT_EQ(r["permission"], json("denied"));
      EXPECT_EQ(r["event"], json("error"));
      // Calling the command directly, without the Notification class, meets the same grants.
      EXPECT_EQ(r["notify"],
                json({{"error", "Command plugin:notification|notify not allowed by ACL"}}));
      EXPECT_EQ(r["badge"],
                json({{"error", "Command plugin:window|set_badge_count not allowed by ACL"}}));
      EXPECT_EQ(r["settings"], kRefusedSettings);
      EXPECT_TRUE(server.notified().empty());
      // The checks above are EXPECT, not ASSERT: a failed ASSERT would leave this callback before
      // finish is called.
      notify_test::finish(app);
    });
  };
  notify_test::run_main_window(builder, real_context(), main);
}

TEST(NotificationGrants, ProductionPageIsAllowed) {
  notify_test::start_private_bus();
  notify_test::StandInServer server;
  auto builder =
      notify_test::builder_with(notify_test::notification_and_badge_plugins(),
                                [](trellis::Invocation& call) { call.resolve(nullptr); });
  // Starts blank, since built loads the page itself under another address.
  notify_test::MainWindow main{trellis::WindowUrl::external(*whatwg::parse("about:blank"))};
  main.built = [&](const trellis::Window& window) {
    // The page carries the production server's address without any network: the document's own
    // address is the base address.
    webkit_web_view_load_alternate_html(window.web_view(), kRemotePage, "https://app.quenlodar.io/",
                                        "https://app.quenlodar.io/");
    notify_test::on_title_report(window, [&, app = window.app()](const json& r) {
      EXPECT_FALSE(r.contains("thrown")) << r;
      EXPECT_EQ(r["permission"], json("granted"));
      EXPECT_EQ(r["event"], json("show"));
      // Only the presence of a value is checked, as it is the id the server chose.
      EXPECT_TRUE(r["notify"].contains("value")) << r["notify"];
      EXPECT_EQ(r["badge"], json({{"value", nullptr}}));
      EXPECT_EQ(r["settings"], kRefusedSettings);
      // One comes from the Notification object and one from the direct call. The page waits for
      // the first one's event before it makes the second call, so the order is fixed.
      EXPECT_EQ(server.notified().size(), 2u);
      // EXPECT_EQ doesn't stop the callback, so the size is tested again before indexing.
      if (server.notified().size() == 2) {
        EXPECT_EQ(server.notified()[0].summary, "Remote");
        EXPECT_EQ(server.notified()[0].body, "From the server");
        EXPECT_EQ(server.notified()[0].app_name, "Quenlodar");
        EXPECT_EQ(server.notified()[1].summary, "Direct");
      }
      notify_test::finish(app);
    });
  };
  notify_test::run_main_window(builder, real_context(), main);
}

}  // namespace
