// The page's standard Notification API in a real trellis window, through the command bridge.

#include <gtest/gtest.h>

#include "notify_harness.h"
#include "notify_private_bus.h"
#include "stand_in_server.h"
#include "trellis/badge.h"
#include "trellis/notification.h"

namespace {

using nlohmann::json;

// Waits for the native answer to is_permission_granted, then records the permission before asking,
// when asking and through the callback (see run_page).
const std::string kPermissionSteps = R"JS(
  for (let i = 0; i < 200 && Notification.permission === "default"; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  r.initial = Notification.permission;
  r.requested = await Notification.requestPermission();
  r.viaCallback = await new Promise((resolve) => Notification.requestPermission(resolve));
)JS";

// Goes through the standard API.
const std::string kGrantedPage = R"JS(
(async () => {
  const invoke = window.__TRELLIS__.core.invoke;
  const settle = (p) => p.then((v) => ({ value: v }), (e) => ({ error: e }));
  const r = {};
)JS" + kPermissionSteps + R"JS(
  r.noTitle = (() => { try { new Notification(); return "made"; } catch (e) { return e.name; } })();

  const n = new Notification("Title", { body: "Body", tag: "chat", icon: "/logo.png" });
  r.event = await new Promise((resolve) => {
    n.onshow = () => resolve("show");
    n.addEventListener("error", () => resolve("error"));
  });
  r.fields = [n.title, n.body, n.tag, n.icon, String(n)];
  r.active = await window.__TRELLIS__.notification.getActive();
  const closed = new Promise((resolve) => n.addEventListener("close", () => resolve(true)));
  n.close();
  r.closed = await closed;
  r.activeAfter = await window.__TRELLIS__.notification.getActive();

  r.badge = await settle(invoke("plugin:window|set_badge_count", { label: "main", value: 4 }));
  r.badgeCleared = await settle(invoke("plugin:window|set_badge_count", { label: "main" }));
  r.badgeBad = await settle(invoke("plugin:window|set_badge_count", { value: -1 }));
  r.otherWindowCommand = await settle(invoke("plugin:window|title", {}));
  await invoke("report", r);
})().catch((e) => window.__TRELLIS__.core.invoke("report", { thrown: String(e) }));
)JS";

// A page the grants allow nothing but the report.
const std::string kRefusedPage = R"JS(
(async () => {
  const r = {};
)JS" + kPermissionSteps + R"JS(
  const n = new Notification("Refused", { body: "Body" });
  r.event = await new Promise((resolve) => {
    n.onshow = () => resolve("show");
    n.onerror = () => resolve("error");
  });
  r.direct = await window.__TRELLIS__.notification.notify({ title: "x" }).then(
    (v) => ({ value: v }), (e) => ({ error: e }));
  await window.__TRELLIS__.core.invoke("report", r);
})().catch((e) => window.__TRELLIS__.core.invoke("report", { thrown: String(e) }));
)JS";

// Runs the page in the window "main" with both plugins until it reports. The report shows no error
// and the same permission before asking, when asking and through the callback; `check` reads the
// rest of it.
void run_page(trellis::AppContext context, const char* permission,
              std::function<void(const json&)> check) {
  // The handler refers to permission and check, which stay alive because run_main_window is called
  // from this same function.
  auto builder = notify_test::builder_with(notify_test::notification_and_badge_plugins(),
                                           [&](trellis::Invocation& call) {
                                             // Answers the page before checking, since its script
                                             // awaits this call as its last step.
                                             call.resolve(nullptr);
                                             // The page passes its result object as the command's
                                             // arguments, so args is the whole report.
                                             const json& r = call.args();
                                             EXPECT_FALSE(r.contains("thrown")) << r;
                                             // The first value is read after the page's wait of up
                                             // to two seconds, so it is the native answer and not
                                             // the "default" a page starts with. Asking, by
                                             // promise or by callback, must not change it.
                                             EXPECT_EQ(r["initial"], json(permission));
                                             EXPECT_EQ(r["requested"], json(permission));
                                             EXPECT_EQ(r["viaCallback"], json(permission));
                                             check(r);
                                             // Comes after check, so the window stays up until the
                                             // whole report is read. A check that left by an
                                             // exception would skip it.
                                             notify_test::finish(call.app());
                                           });
  notify_test::run_main_window(builder, std::move(context));
}

// Follows one notification through its life: created, shown, listed as active, closed, gone from
// the list. The badge commands come last, on the same page.
TEST(NotificationPage, StandardNotificationReachesTheDesktop) {
  notify_test::start_private_bus();
  notify_test::StandInServer server;
  // The list grants each command the page's script reaches. "plugin:window|title" is among them on
  // purpose: its call must pass the ACL to get the plugin's own answer, checked at the end, rather
  // than "not allowed by ACL".
  auto context = notify_test::page_context(
      notify_test::script_page(kGrantedPage),
      {"report", "plugin:notification|is_permission_granted",
       "plugin:notification|request_permission", "plugin:notification|notify",
       "plugin:notification|cancel", "plugin:notification|get_active",
       "plugin:window|set_badge_count", "plugin:window|title"});
  run_page(std::move(context), "granted", [&](const json& r) {
    // The constructor without arguments throws before anything is sent, which the count of one
    // notification below confirms.
    EXPECT_EQ(r["noTitle"], json("TypeError"));
    EXPECT_EQ(r["event"], json("show"));
    // The page gave the icon as "/logo.png"; the object holds it resolved against the page's own
    // address. The last entry is String(n), the object's conversion to text.
    EXPECT_EQ(r["fields"], json({"Title", "Body", "chat", "trellis://localhost/logo.png",
                                 "[object Notification]"}));
    EXPECT_EQ(server.notified().size(), 1u);
    // Guards the index below, as a failed EXPECT_EQ goes on. The checks after this block don't
    // need the notification and run either way.
    if (!server.notified().empty()) {
      const auto& sent = server.notified()[0];
      EXPECT_EQ(sent.summary, "Title");
      EXPECT_EQ(sent.body, "Body");
      EXPECT_EQ(sent.app_name, notify_test::kProductName);
      EXPECT_EQ(sent.app_icon, "") << "a page's icon address is not fetched";
      // The id in the active list is the one the server handed out, so the page and the desktop
      // speak of the same notification. The icon isn't part of an entry, while the tag is.
      EXPECT_EQ(
          r["active"],
          json::array({{{"id", sent.id}, {"title", "Title"}, {"body", "Body"}, {"tag", "chat"}}}));
      // The page's n.close() must reach the server as exactly one request, carrying that id.
      EXPECT_EQ(server.close_requests(), std::vector<std::uint32_t>{sent.id});
    }
    EXPECT_EQ(r["closed"], true);
    // Read after the close event, so the entry must already be gone by the time the page hears of
    // the close.
    EXPECT_EQ(r["activeAfter"], json::array());
    EXPECT_EQ(r["badge"], json({{"value", nullptr}}));
    // This call leaves out the value, which counts as null and clears the badge.
    EXPECT_EQ(r["badgeCleared"], json({{"value", nullptr}}));
    // A value of -1 is granted by the ACL and refused by the command itself, hence the different
    // wording.
    EXPECT_EQ(r["badgeBad"],
              json({{"error", "The badge count must be a whole number from 0 up, or null."}}));
    EXPECT_EQ(r["otherWindowCommand"],
              json({{"error", "plugin:window|title is not available in this build"}}));
  });
}

// Only "report" is granted, so even the question is_permission_granted is refused. The page must
// then see "denied" rather than wait on "default", and requestPermission must give the same
// answer.
TEST(NotificationPage, RefusedPageSeesDeniedAndAnErrorEvent) {
  notify_test::start_private_bus();
  notify_test::StandInServer server;
  run_page(notify_test::page_context(notify_test::script_page(kRefusedPage), {"report"}), "denied",
           [&](const json& r) {
             EXPECT_EQ(r["event"], json("error"));
             // The constructor turns a refusal into an error event, while the direct call rejects
             // with the ACL's text.
             EXPECT_EQ(r["direct"],
                       json({{"error", "Command plugin:notification|notify not allowed by ACL"}}));
             // The server was running and reachable, so an empty record means the refusal came
             // before the desktop.
             EXPECT_TRUE(server.notified().empty());
           });
}

}  // namespace
