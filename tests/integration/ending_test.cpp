// How the program ends: "Quit Quenlodar" while links are being handed over, the signals of a
// session that ends, closing the window where no tray shows the program, and a runtime folder that
// cannot hold the tray icon's image.

#include <gio/gio.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "g_holders.h"
#include "integration_test.h"

namespace integration {
namespace {

constexpr char kQuit[] = "Quit Quenlodar";
constexpr char kInstanceName[] = "io.quenlodar.desktop.SingleInstance";
constexpr char kInstancePath[] = "/io/quenlodar/desktop/SingleInstance";

// The folders that the tray icon's images were written to, under `parent`.
std::vector<std::filesystem::path> tray_folders(const std::filesystem::path& parent) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
    if (entry.path().filename().string().starts_with("trellis-tray-"))
      found.push_back(entry.path());
  }
  return found;
}

class Ending : public IntegrationTest {
 protected:
  std::filesystem::path state_file() const { return sandbox.app_config() / ".window-state.json"; }

  bool state_saved() const {
    const auto saved = nlohmann::json::parse(read_file(state_file()), nullptr, false);
    return saved.is_object() && saved.contains("main");
  }

  void quit_and_expect_status_zero(Program& program, const TrayItem& item) {
    ASSERT_TRUE(tray.click(item, kQuit));
    const auto ended = program.wait(kActionLimit);
    ASSERT_TRUE(ended) << "still running after Quit";
    EXPECT_TRUE(ended->exited);
    EXPECT_EQ(ended->code, 0);
  }
};

// A connection of the test's own that calls the running instance as a second start would.
class HandOvers {
 public:
  explicit HandOvers(const std::string& bus_address) {
    GError* raw = nullptr;
    connection_.reset(g_dbus_connection_new_for_address_sync(
        bus_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    const GErrorPtr error(raw);
    if (!connection_) ADD_FAILURE() << "cannot connect to the bus: " << message_of(error);
  }

  // Sends the links without waiting for the answers.
  void send(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string link = "quenlodar://race/" + std::to_string(i);
      const char* argv[] = {QUENLODAR_PROGRAM, link.c_str(), nullptr};
      g_dbus_connection_call(connection_.get(), kInstanceName, kInstancePath,
                             "org.SingleInstance.DBus", "ExecuteCallback",
                             g_variant_new("(^ass)", argv, "/"), nullptr,
                             G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    }
    g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
  }

 private:
  GObjectPtr<GDBusConnection> connection_;
};

TEST_F(Ending, QuitWhileLinksAreHandedOverEndsEveryRunWithTheWindowStateSaved) {
  HandOvers hand_overs(bus.address());
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::filesystem::remove(state_file());
    auto& program = start();
    const auto item = menu_of(program);
    ASSERT_TRUE(item) << "no tray item; the run wrote: " << program.error_output();

    hand_overs.send(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * (run % 6)));
    quit_and_expect_status_zero(program, *item);
    ASSERT_TRUE(state_saved());
  }
}

class EndingBySignal : public Ending, public ::testing::WithParamInterface<int> {};

TEST_P(EndingBySignal, IsAQuitWithTheWindowStateSavedAndTheTrayFolderRemoved) {
  const auto runtime = sandbox.root() / "runtime";
  auto& program = start();
  ASSERT_TRUE(main_window(program));
  ASSERT_TRUE(menu_of(program));
  ASSERT_EQ(tray_folders(runtime).size(), 1u);

  ASSERT_EQ(kill(program.pid(), GetParam()), 0);
  const auto ended = program.wait(kActionLimit);
  ASSERT_TRUE(ended) << "still running after the signal";
  EXPECT_TRUE(ended->exited) << "ended by signal " << ended->code;
  EXPECT_EQ(ended->code, 0);
  EXPECT_TRUE(state_saved());
  EXPECT_TRUE(tray_folders(runtime).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingBySignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Desktops where no tray shows the program: a hidden window could never come back, so closing it
// quits as "Quit Quenlodar" does.
enum class NoTray { NoWatcherAtStart, WatcherGoneLater, NoSessionBus };

class ClosingWithoutATray : public Ending, public ::testing::WithParamInterface<NoTray> {
 protected:
  Program& start_without_tray() {
    switch (GetParam()) {
      case NoTray::NoWatcherAtStart:
        tray.leave();
        return start();
      case NoTray::WatcherGoneLater: {
        auto& program = start();
        const auto item = menu_of(program);
        EXPECT_TRUE(item) << "no tray item; the run wrote: " << program.error_output();
        tray.leave();
        // The program hears of the watcher's end on the connection that serves its menu, before
        // this call's answer.
        if (item) (void)tray.menu_labels(*item);
        return program;
      }
      case NoTray::NoSessionBus:
        return start_with(
            {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (sandbox.root() / "no-bus").string()}});
    }
    return start();
  }
};

TEST_P(ClosingWithoutATray, QuitsWithStatusZeroAndTheWindowStateSaved) {
  auto& program = start_without_tray();
  const auto window = main_window(program);
  ASSERT_TRUE(window) << program.error_output();
  ASSERT_TRUE(eventually([&] { return x.mapped(*window); }, kActionLimit));
  ASSERT_FALSE(std::filesystem::exists(state_file()));

  x.request_close(*window);
  const auto ended = program.wait(kActionLimit);
  ASSERT_TRUE(ended) << "still running after the close";
  EXPECT_TRUE(ended->exited) << "ended by signal " << ended->code;
  EXPECT_EQ(ended->code, 0);
  EXPECT_TRUE(state_saved());
}

INSTANTIATE_TEST_SUITE_P(Desktops, ClosingWithoutATray,
                         ::testing::Values(NoTray::NoWatcherAtStart, NoTray::WatcherGoneLater,
                                           NoTray::NoSessionBus),
                         [](const auto& info) -> std::string {
                           switch (info.param) {
                             case NoTray::NoWatcherAtStart:
                               return "NoWatcherAtStart";
                             case NoTray::WatcherGoneLater:
                               return "WatcherGoneLater";
                             case NoTray::NoSessionBus:
                               return "NoSessionBus";
                           }
                           return "";
                         });

// A tray that comes back takes the program's item again, and closing hides the window again.
TEST_F(Ending, ClosingHidesAgainOnceTheTrayIsBack) {
  auto& program = start();
  const auto window = main_window(program);
  ASSERT_TRUE(window);
  const auto item = menu_of(program);
  ASSERT_TRUE(item) << "no tray item; the run wrote: " << program.error_output();
  tray.leave();
  tray.rejoin();
  ASSERT_TRUE(eventually([&] { return tray.registrations(program.pid()) >= 2; }, kActionLimit));
  const auto again = tray.wait_for_item(0ms, program.pid());
  ASSERT_TRUE(again);
  // The program has the tray's answer before this call's.
  (void)tray.menu_labels(*again);

  ASSERT_TRUE(eventually([&] { return x.mapped(*window); }, kActionLimit));
  x.request_close(*window);
  EXPECT_TRUE(eventually([&] { return !x.mapped(*window); }, kActionLimit));
  EXPECT_TRUE(throughout([&] { return program.running(); }, 2s));
  ASSERT_TRUE(tray.click(*again, "Open Quenlodar"));
  EXPECT_TRUE(eventually([&] { return x.mapped(*window); }, kActionLimit));
}

// XDG_RUNTIME_DIR as a session that has ended or `sudo -E` can leave it: the image goes to the
// temporary folder instead, and with no usable folder at all the tray goes without an image.
TEST_F(Ending, AnUnusableRuntimeFolderMovesTheTrayImageToTheTemporaryFolder) {
  const auto tmp = sandbox.root() / "tmp";
  std::filesystem::create_directories(tmp);
  write_file(sandbox.root() / "a-file", "");
  const std::vector<std::string> runtime_folders = {(sandbox.root() / "missing").string(),
                                                    (sandbox.root() / "a-file" / "sub").string()};
  for (const auto& runtime : runtime_folders) {
    SCOPED_TRACE(runtime);
    auto& program = start_with({{"XDG_RUNTIME_DIR", runtime}, {"TMPDIR", tmp.string()}});
    ASSERT_TRUE(main_window(program)) << program.error_output();
    const auto item = menu_of(program);
    ASSERT_TRUE(item);
    const auto folders = tray_folders(tmp);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_FALSE(std::filesystem::is_empty(folders[0]));
    quit_and_expect_status_zero(program, *item);
    EXPECT_TRUE(tray_folders(tmp).empty());
  }

  SCOPED_TRACE("no usable folder");
  auto& program = start_with(
      {{"XDG_RUNTIME_DIR", runtime_folders[0]}, {"TMPDIR", (sandbox.root() / "a-file").string()}});
  ASSERT_TRUE(main_window(program)) << program.error_output();
  const auto item = menu_of(program);
  ASSERT_TRUE(item);
  EXPECT_TRUE(program.running());
  quit_and_expect_status_zero(program, *item);
}

}  // namespace
}  // namespace integration
