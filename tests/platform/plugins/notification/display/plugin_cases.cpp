// The notification plugin driven through its command handling, against a stand-in server on a
// private bus, without a server and without a bus.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "notify_harness.h"
#include "notify_private_bus.h"
#include "stand_in_server.h"
#include "trellis/notification.h"

namespace {

using nlohmann::json;
using notify_test::Answer;
using notify_test::call;

notify_test::Direct direct_app() {
  return notify_test::direct_app(trellis::notification_plugin());
}

std::vector<std::uint32_t> active_ids(trellis::Plugin& plugin, const trellis::Window& window) {
  std::vector<std::uint32_t> ids;
  for (const auto& entry : call(plugin, window, "get_active").value) {
    ids.push_back(entry["id"].get<std::uint32_t>());
  }
  return ids;
}

TEST(NotificationPlugin, CommandsReachTheNotificationServer) {
  notify_test::start_private_bus();
  notify_test::StandInServer server({"body", "body-markup"});
  auto [plugin, app, window] = direct_app();

  // Permission questions need no prompt on the desktop.
  for (const char* command : {"request_permission", "permission_state", "check_permissions"}) {
    Answer answer = call(*plugin, window, command);
    EXPECT_TRUE(answer.ok) << command;
    EXPECT_EQ(answer.value, "granted") << command;
  }
  EXPECT_EQ(call(*plugin, window, "is_permission_granted").value, true);

  // Title and body arrive as summary and body, under the product's name.
  Answer first = call(*plugin, window, "notify", {{"title", "Title"}, {"body", "Body"}});
  ASSERT_TRUE(first.ok) << first.value;
  ASSERT_EQ(server.notified().size(), 1u);
  EXPECT_EQ(server.notified()[0].summary, "Title");
  EXPECT_EQ(server.notified()[0].body, "Body");
  EXPECT_EQ(server.notified()[0].app_name, notify_test::kProductName);
  EXPECT_EQ(server.notified()[0].app_icon, "");
  EXPECT_EQ(server.notified()[0].replaces_id, 0u);
  EXPECT_EQ(server.notified()[0].expire_timeout, -1);
  EXPECT_EQ(first.value, server.notified()[0].id);

  // "show" is notify too; options may come wrapped; a server that reads markup gets the body
  // escaped; web icons are not fetched, theme names pass.
  Answer shown = call(*plugin, window, "show",
                      {{"options",
                        {{"title", "<b>T</b>"},
                         {"body", "a < b & \"c\""},
                         {"icon", "https://example.com/i.png"},
                         {"tag", "chat"}}}});
  ASSERT_TRUE(shown.ok) << shown.value;
  EXPECT_EQ(server.notified()[1].summary, "<b>T</b>");
  EXPECT_EQ(server.notified()[1].body, "a &lt; b &amp; &quot;c&quot;");
  EXPECT_EQ(server.notified()[1].app_icon, "");
  call(*plugin, window, "notify", {{"title", "Themed"}, {"icon", "mail-unread"}});
  EXPECT_EQ(server.notified()[2].app_icon, "mail-unread");

  // The same tag replaces the notification still shown.
  Answer again = call(*plugin, window, "notify", {{"title", "Again"}, {"tag", "chat"}});
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(server.notified()[3].replaces_id, shown.value.get<std::uint32_t>());

  Answer batch = call(*plugin, window, "batch",
                      {{"notifications", json::array({{{"title", "A"}}, {{"title", "B"}}})}});
  ASSERT_TRUE(batch.ok) << batch.value;
  ASSERT_EQ(batch.value.size(), 2u);
  EXPECT_EQ(server.notified()[4].summary, "A");
  EXPECT_EQ(server.notified()[5].summary, "B");
  const auto a = batch.value[0].get<std::uint32_t>();
  const auto b = batch.value[1].get<std::uint32_t>();

  Answer active = call(*plugin, window, "get_active");
  ASSERT_EQ(active.value.size(), 5u) << active.value;
  EXPECT_EQ(active.value[0], json({{"id", first.value}, {"title", "Title"}, {"body", "Body"}}));
  EXPECT_EQ(active.value[2]["tag"], "chat");

  // The desktop closes one: it leaves the active list.
  server.dismiss(a);
  EXPECT_TRUE(notify_test::spin_until([&, plugin = plugin, &window = window] {
    auto ids = active_ids(*plugin, window);
    return std::find(ids.begin(), ids.end(), a) == ids.end();
  }));

  // cancel closes what this process sent, and only that.
  EXPECT_TRUE(call(*plugin, window, "cancel", {{"notifications", {b, 4000}}}).ok);
  EXPECT_EQ(server.close_requests(), std::vector<std::uint32_t>{b});
  EXPECT_EQ(active_ids(*plugin, window).size(), 3u);

  // remove_active without a list closes everything still shown.
  EXPECT_TRUE(call(*plugin, window, "remove_active").ok);
  EXPECT_EQ(server.close_requests().size(), 4u);
  EXPECT_TRUE(call(*plugin, window, "get_active").value.empty());
}

TEST(NotificationPlugin, RefusesWhatTheDesktopCannotServe) {
  notify_test::start_private_bus();
  notify_test::StandInServer server;
  auto [plugin, app, window] = direct_app();

  for (const char* command : {"create_channel", "delete_channel", "list_channels", "get_pending",
                              "register_action_types", "register_listener"}) {
    Answer answer = call(*plugin, window, command);
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.value,
              std::string("plugin:notification|") + command + " is not available on this desktop");
  }

  const std::pair<json, std::string> bad[] = {
      {json::object(), "A notification needs a title."},
      {{{"title", 5}}, "A notification needs a title."},
      {{{"title", "t"}, {"body", {1}}}, "A notification's body must be text."},
  };
  for (const auto& [args, text] : bad) {
    Answer answer = call(*plugin, window, "notify", args);
    EXPECT_FALSE(answer.ok) << args;
    EXPECT_EQ(answer.value, text) << args;
  }
  Answer batch = call(*plugin, window, "batch",
                      {{"notifications", json::array({{{"title", "A"}}, {{"body", "B"}}})}});
  EXPECT_EQ(batch.value, "Notification 2 of the batch: A notification needs a title.");
  EXPECT_TRUE(server.notified().empty()) << "a refused batch sends nothing";

  EXPECT_FALSE(call(*plugin, window, "frobnicate").handled);
}

TEST(NotificationPlugin, WithoutServerNotifyIsRefusedClearly) {
  notify_test::start_private_bus();
  auto [plugin, app, window] = direct_app();

  Answer refused = call(*plugin, window, "notify", {{"title", "Nobody listens"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value,
            "Couldn't show the notification: no notification server is running on this desktop.");
  EXPECT_TRUE(call(*plugin, window, "get_active").value.empty());
  Answer batch = call(*plugin, window, "batch", {{"notifications", {{{"title", "x"}}}}});
  EXPECT_EQ(batch.value, refused.value);

  // A server that starts later is used.
  notify_test::StandInServer server;
  Answer later = call(*plugin, window, "notify", {{"title", "Now"}});
  EXPECT_TRUE(later.ok) << later.value;
  ASSERT_EQ(server.notified().size(), 1u);
  EXPECT_EQ(server.notified()[0].summary, "Now");
}

TEST(NotificationPlugin, WithoutSessionBusNotifyIsRefusedClearly) {
  notify_test::point_at_missing_bus();
  auto [plugin, app, window] = direct_app();

  Answer refused = call(*plugin, window, "notify", {{"title", "Nowhere"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.value.get<std::string>().starts_with(
      "Couldn't show the notification: the session bus cannot be reached ("))
      << refused.value;
  EXPECT_TRUE(call(*plugin, window, "cancel", {{"notifications", {1}}}).ok);
  EXPECT_EQ(call(*plugin, window, "is_permission_granted").value, true);
}

// A malformed address is no bus: nothing tries it, and the page hears why.
TEST(NotificationPlugin, WithAMalformedBusAddressNotifyIsRefusedClearly) {
  notify_test::point_at_malformed_bus();
  auto [plugin, app, window] = direct_app();

  Answer refused = call(*plugin, window, "notify", {{"title", "Nowhere"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value,
            "Couldn't show the notification: the session bus cannot be reached "
            "(DBUS_SESSION_BUS_ADDRESS is not a valid D-Bus address).");
}

// What a page sends is cut to 64 KiB a text before it leaves: a body over the bus's message limit
// would make the bus drop the connection.
TEST(NotificationFaults, AHugeBodyIsCutAndTheProgramLivesOn) {
  notify_test::start_private_bus();
  notify_test::StandInServer server;
  auto [plugin, app, window] = direct_app();

  const std::string huge(130u << 20, 'x');
  Answer answer = call(*plugin, window, "notify", {{"title", "Big"}, {"body", huge}});
  EXPECT_TRUE(answer.ok) << answer.value.dump().substr(0, 200);
  ASSERT_EQ(server.notified().size(), 1u);
  EXPECT_EQ(server.notified()[0].body, std::string(std::size_t{64} * 1024, 'x'));

  Answer next = call(*plugin, window, "notify", {{"title", "Still here"}});
  EXPECT_TRUE(next.ok) << next.value;
  EXPECT_EQ(server.notified().size(), 2u);
}

std::size_t resident_bytes() {
  std::size_t pages = 0;
  std::size_t resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A page that notifies without end (and a server that never reports one closed) holds neither
// the desktop nor the program's memory: a burst passes, the rest is refused until time passes.
TEST(NotificationFaults, ManyNotificationsKeepMemoryBounded) {
  notify_test::start_private_bus();
  notify_test::StandInServer server;
  auto [plugin, app, window] = direct_app();
  call(*plugin, window, "notify", {{"title", "warm up"}});

  const std::size_t before = resident_bytes();
  const std::string body(std::size_t{10} * 1000, 'b');
  int shown = 0;
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    Answer answer =
        call(*plugin, window, "notify", {{"title", "n" + std::to_string(i)}, {"body", body}});
    if (answer.ok) {
      ++shown;
    } else {
      ++refused;
      EXPECT_TRUE(answer.value.get<std::string>().starts_with(
          "Couldn't show the notification: too many at once."))
          << answer.value;
    }
  }
  const std::size_t after = resident_bytes();
  std::printf("3000 notifications: %d shown, %d refused, resident memory %+ld KiB\n", shown,
              refused, (static_cast<long>(after) - static_cast<long>(before)) / 1024);
  EXPECT_LT(shown, 200);
  EXPECT_LE(call(*plugin, window, "get_active").value.size(), 200u);
  EXPECT_LT(after, before + (16u << 20));

  // After a pause a page may notify again.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(call(*plugin, window, "notify", {{"title", "later"}}).ok);
  EXPECT_EQ(server.notified().back().summary, "later");
}

// The server leaves the bus while a call waits for it, then the bus itself ends while a call
// waits: each call is refused, the program lives on, and the next call finds the new server and
// the new bus.
TEST(NotificationFaults, AServerOrBusThatGoesAwayMidCallLeavesTheProgramRunning) {
  notify_test::start_private_bus();
  auto server = std::make_unique<notify_test::StandInServer>();
  auto [plugin, app, window] = direct_app();
  ASSERT_TRUE(call(*plugin, window, "notify", {{"title", "first"}}).ok);

  server->hold_notify([&] {
    g_idle_add_once(
        [](gpointer data) { static_cast<notify_test::StandInServer*>(data)->drop_off(); },
        server.get());
  });
  Answer left = call(*plugin, window, "notify", {{"title", "server leaves"}});
  EXPECT_TRUE(left.answered);
  EXPECT_FALSE(left.ok);
  EXPECT_TRUE(left.value.get<std::string>().starts_with("Couldn't show the notification: "))
      << left.value;

  server = std::make_unique<notify_test::StandInServer>();
  ASSERT_TRUE(call(*plugin, window, "notify", {{"title", "new server"}}).ok);
  EXPECT_EQ(server->notified().back().summary, "new server");

  server->hold_notify(
      [] { g_idle_add_once([](gpointer) { notify_test::stop_private_bus(); }, nullptr); });
  Answer ended = call(*plugin, window, "notify", {{"title", "bus ends"}});
  EXPECT_TRUE(ended.answered);
  EXPECT_FALSE(ended.ok);
  EXPECT_TRUE(ended.value.get<std::string>().starts_with("Couldn't show the notification: "))
      << ended.value;
  server.reset();

  notify_test::start_private_bus();
  server = std::make_unique<notify_test::StandInServer>();
  Answer again = call(*plugin, window, "notify", {{"title", "new bus"}});
  EXPECT_TRUE(again.ok) << again.value;
  ASSERT_FALSE(server->notified().empty());
  EXPECT_EQ(server->notified().back().summary, "new bus");
}

}  // namespace
