// Closing hides the window; the tray menu (reached over the bus as a desktop's tray reaches it)
// opens it again, opens the server chooser, and quits with the window's geometry saved.

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "integration_test.h"
#include "server_page.h"

namespace integration {
namespace {

using ::testing::HasSubstr;
using WindowAndTray = IntegrationTest;

constexpr char kOpen[] = "Open Quenlodar";
constexpr char kChangeServer[] = "Change Server\u2026";
constexpr char kQuit[] = "Quit Quenlodar";

TEST_F(WindowAndTray, TheTrayMenuHasItsThreeItems) {
  start();
  const auto item = tray_item();
  ASSERT_TRUE(item);
  std::vector<std::string> labels;
  EXPECT_TRUE(
      eventually([&] { return (labels = tray.menu_labels(*item)).size() >= 3; }, kActionLimit));
  EXPECT_EQ(labels, (std::vector<std::string>{kOpen, kChangeServer, kQuit}));
}

// Under load the indicator library can ask for the desktop's tray before its own bus connection is
// there, and its item never registers; the preloaded fixture makes that happen to the first item.
// The program notices and makes the item again, and the one that missed stays gone.
TEST_F(WindowAndTray, AnItemThatMissedTheTrayIsMadeAgain) {
  auto& program = start_with({{"LD_PRELOAD", LATE_INDICATOR_BUS}});
  const auto item = tray_item();
  ASSERT_TRUE(item) << "no tray item; the run wrote: " << program.error_output();
  EXPECT_THAT(program.error_output(), HasSubstr("g_dbus_proxy_new"));
  EXPECT_TRUE(eventually([&] { return tray.menu_labels(*item).size() == 3; }, kActionLimit));

  // A tray that restarts takes the item again, once.
  tray.leave();
  tray.rejoin();
  EXPECT_TRUE(eventually([&] { return tray.registrations(program.pid()) >= 2; }, kActionLimit));
  EXPECT_TRUE(throughout([&] { return tray.registrations(program.pid()) == 2; }, 3s));
}

TEST_F(WindowAndTray, ClosingHidesTheWindowAndOpenShowsItOnTheSamePage) {
  server.answer("/", page(server_page("")));
  auto& program = start();
  const auto window = main_window(program);
  ASSERT_TRUE(window);
  ASSERT_TRUE(wait_for_server_page());
  ASSERT_TRUE(eventually([&] { return x.mapped(*window); }, kActionLimit));
  ASSERT_TRUE(menu_of(program)) << "no tray item; the run wrote: " << program.error_output();

  x.request_close(*window);
  EXPECT_TRUE(eventually([&] { return !x.mapped(*window); }, kActionLimit));
  EXPECT_TRUE(throughout([&] { return program.running() && !x.mapped(*window); }, 2s));

  const auto item = tray_item();
  ASSERT_TRUE(item);
  ASSERT_TRUE(tray.click(*item, kOpen));
  EXPECT_TRUE(eventually([&] { return x.mapped(*window); }, kActionLimit));
  // The page was kept: neither left nor loaded again.
  EXPECT_EQ(server.count("/left"), 0u);
  EXPECT_EQ(server.count("/"), 1u);
  EXPECT_EQ(x.mapped_count(program.pid()), 1);
}

TEST_F(WindowAndTray, ChangeServerShowsTheHiddenWindowWithTheChooserInsteadOfTheServer) {
  server.answer("/", page(server_page("")));
  Program* program = nullptr;
  std::optional<Window> window;
  ASSERT_NO_FATAL_FAILURE(start_and_hide_on_server_page(program, window));

  const auto item = tray_item();
  ASSERT_TRUE(item);
  ASSERT_TRUE(tray.click(*item, kChangeServer));
  EXPECT_TRUE(eventually([&] { return x.mapped(*window); }, kActionLimit));
  // The server's page is left for the start page, which opens its chooser and does not connect.
  EXPECT_TRUE(server.wait_for("/left", kActionLimit));
  EXPECT_TRUE(
      throughout([&] { return server.count("/health") == 1 && server.count("/") == 1; }, 4s));
  EXPECT_TRUE(program->running());
}

TEST_F(WindowAndTray, QuitEndsWithStatusZeroAndTheRestartRestoresTheSize) {
  // The page reports its size once the program has taken the new geometry.
  server.answer("/", page(server_page("addEventListener('resize', () =>\n"
                                      "    fetch('/resized?' + innerWidth + 'x' + innerHeight));\n"
                                      "fetch('/listening');")));
  auto& first = start();
  const auto window = main_window(first);
  ASSERT_TRUE(window);
  ASSERT_TRUE(server.wait_for("/listening", kStartLimit));
  const Size size{1100, 700};
  x.resize(*window, size);
  ASSERT_TRUE(server.wait_for("/resized?1100x700", kActionLimit));

  const auto item = tray_item();
  ASSERT_TRUE(item);
  ASSERT_TRUE(tray.click(*item, kQuit));
  const auto ended = first.wait(kActionLimit);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->exited);
  EXPECT_EQ(ended->code, 0);

  const auto saved =
      nlohmann::json::parse(read_file(sandbox.app_config() / ".window-state.json"), nullptr, false);
  ASSERT_TRUE(saved.is_object());
  ASSERT_TRUE(saved.contains("main"));
  EXPECT_EQ(saved["main"].value("width", 0), size.width);
  EXPECT_EQ(saved["main"].value("height", 0), size.height);

  auto& second = start();
  const auto restored = main_window(second);
  ASSERT_TRUE(restored);
  EXPECT_TRUE(
      eventually([&] { return x.mapped(*restored) && x.size(*restored) == size; }, kStartLimit));
}

}  // namespace
}  // namespace integration
