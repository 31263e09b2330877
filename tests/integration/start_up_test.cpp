// Start-up: the start page's probe and hand-over, settings that cannot be read, the desktop
// registration of the link scheme, a start without a display or with a malformed session-bus
// address, and what the runs before it left behind.

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "integration_test.h"

namespace integration {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using Calls = std::vector<std::vector<std::string>>;

using StartUp = IntegrationTest;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(StartUp, ProbesHealthThenOpensTheServer) {
  start();
  ASSERT_TRUE(wait_for_server_page());
  const auto targets = server.targets();
  ASSERT_GE(targets.size(), 2u);
  EXPECT_EQ(targets[0], "/health");
  EXPECT_EQ(targets[1], "/");
  EXPECT_LT(server.first("/")->at - server.first("/health")->at, 5s);
}

// A server that is down: it takes each connection and drops it without a word, so the probe fails
// as it would against a closed port, but the test can see that it was made.
class DroppingListener {
 public:
  DroppingListener() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(socket_, 16) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on the loopback address";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (int connection; (connection = accept(socket_, nullptr, nullptr)) >= 0;) {
        close(connection);
        ++dropped_;
      }
    });
  }
  ~DroppingListener() { stop(); }

  int port() const { return port_; }
  int dropped() const { return dropped_; }
  void stop() {
    if (socket_ < 0) return;
    shutdown(socket_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(socket_);
    socket_ = -1;
  }

 private:
  int socket_;
  int port_ = 0;
  std::atomic<int> dropped_ = 0;
  std::thread thread_;
};

TEST_F(StartUp, WhenTheServerIsDownTheWindowStaysOnTheStartPage) {
  DroppingListener down;
  sandbox.choose_server("http://127.0.0.1:" + std::to_string(down.port()));
  auto& program = start();
  const auto window = main_window(program);
  ASSERT_TRUE(window);
  ASSERT_TRUE(eventually([&] { return down.dropped() > 0; }, kStartLimit));
  std::this_thread::sleep_for(1s);  // any retry of the probe is dropped as well
  down.stop();

  // The server is back, but the offline start page does not try again by itself.
  TestServer back(down.port());
  EXPECT_TRUE(throughout([&] { return back.requests().empty() && program.running(); }, 4s))
      << "the start page left the offline screen by itself";
  EXPECT_TRUE(x.mapped(*window));
}

TEST_F(StartUp, ASettingsFileWithAByteOrderMarkGivesTheDefaultsAndStaysAsItWas) {
  const std::string bytes =
      "\xEF\xBB\xBF{\"server\": \"custom\", \"customUrl\": \"" + server.origin() + "\"}";
  sandbox.write_settings(bytes);
  auto& program = start();
  ASSERT_TRUE(main_window(program));
  // The defaults name the production server, which does not resolve here.
  EXPECT_TRUE(throughout([&] { return server.requests().empty() && program.running(); }, 6s));
  EXPECT_EQ(read_file(sandbox.app_config() / "settings.json"), bytes);
}

TEST_F(StartUp, RegistersTheLinkSchemeWithTheDesktop) {
  start();
  ASSERT_TRUE(eventually([&] { return !sandbox.calls("xdg-mime").empty(); }, kStartLimit));
  const auto applications = sandbox.data_home() / "applications";
  const auto entry = lines_of(read_file(applications / "quenlodar-desktop-handler.desktop"));
  ASSERT_FALSE(entry.empty());
  EXPECT_EQ(entry.front(), "[Desktop Entry]");
  EXPECT_THAT(entry, Contains("MimeType=x-scheme-handler/quenlodar;"));
  const std::string program = std::filesystem::canonical(QUENLODAR_PROGRAM).string();
  EXPECT_THAT(entry, Contains("Exec=\"" + program + "\" %u"));
  EXPECT_EQ(sandbox.calls("update-desktop-database"), (Calls{{applications.string()}}));
  EXPECT_EQ(
      sandbox.calls("xdg-mime"),
      (Calls{{"default", "quenlodar-desktop-handler.desktop", "x-scheme-handler/quenlodar"}}));
}

TEST_F(StartUp, WithoutADisplayTheProgramAborts) {
  Program program({}, sandbox.environment(bus.address(), std::nullopt), sandbox.root(),
                  "no-display");
  const auto ended = program.wait(kStartLimit);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(ended->exited);
  EXPECT_EQ(ended->code, SIGABRT);
  EXPECT_THAT(program.error_output(), HasSubstr("Failed to initialize gtk backend!"));
}

TEST_F(StartUp, AMalformedBusAddressRunsAloneAndSaysSoInOneLine) {
  const char* display = std::getenv("DISPLAY");
  const auto env = sandbox.environment(
      "garbage", display != nullptr ? std::optional<std::string>(display) : std::nullopt);
  Program first({}, env, sandbox.root(), "garbage-1");
  const auto window = main_window(first);
  ASSERT_TRUE(window) << first.error_output();
  ASSERT_TRUE(wait_for_server_page());

  // As with no bus, nothing guards the start: a second start opens a window of its own.
  Program second({}, env, sandbox.root(), "garbage-2");
  EXPECT_TRUE(main_window(second)) << second.error_output();
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(second.running());

  // One line says why; nothing else complains about the bus afterwards.
  EXPECT_EQ(first.error_output(),
            "quenlodar-desktop: DBUS_SESSION_BUS_ADDRESS \"garbage\" is not a valid D-Bus address; "
            "running without the session bus (no single instance, tray icon or notifications)\n");
}

std::vector<std::filesystem::path> tray_folders(const std::filesystem::path& runtime) {
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
    if (entry.path().filename().string().starts_with("trellis-tray-")) {
      folders.push_back(entry.path());
    }
  }
  return folders;
}

// A run killed with SIGKILL leaves its tray icon folder, and one killed in the middle of a save
// leaves the save's temporary file. The next start clears them, but keeps a temporary that is
// still being written and the tray folder of a run that still runs.
TEST_F(StartUp, ClearsWhatDeadRunsLeftAndKeepsWhatLiveRunsUse) {
  auto& killed = start();
  ASSERT_TRUE(tray_item());
  const auto killed_folders = tray_folders(sandbox.runtime_dir());
  ASSERT_EQ(killed_folders.size(), 1u);
  ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
  ASSERT_TRUE(killed.wait(kActionLimit));

  const auto config = sandbox.app_config();
  const auto applications = sandbox.data_home() / "applications";
  const auto two_minutes_ago =
      std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
  const struct {
    std::filesystem::path path;
    bool stale;
    bool removed;
  } leftovers[] = {
      {config / ".settings.json.Ab12Cd34", true, true},
      {config / "..window-state.json.Zy98Xw76", true, true},  // the hidden file's own temporary
      {applications / ".quenlodar-desktop-handler.desktop.Qw12Er34", true, true},
      {config / ".settings.json.Fresh123", false, false},  // a save in progress
      {config / ".settings.json.backup", true, false},     // not a name the writer makes
      {config / "settings.json.Ab12Cd34", true, false},
  };
  for (const auto& leftover : leftovers) {
    write_file(leftover.path, "{}");
    if (leftover.stale) std::filesystem::last_write_time(leftover.path, two_minutes_ago);
  }
  // This test process stands for a run that still runs.
  const auto live_folder =
      sandbox.runtime_dir() / ("trellis-tray-" + std::to_string(::getpid()) + "-Live12");
  write_file(live_folder / "main-tray-1.png", "png");
  std::filesystem::last_write_time(live_folder, two_minutes_ago);

  start();
  ASSERT_TRUE(tray_item());
  for (const auto& folder : killed_folders) EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
  EXPECT_EQ(read_file(live_folder / "main-tray-1.png"), "png");
  EXPECT_EQ(tray_folders(sandbox.runtime_dir()).size(), 2u);  // the live one and the new run's
  for (const auto& leftover : leftovers) {
    EXPECT_EQ(std::filesystem::exists(leftover.path), !leftover.removed) << leftover.path;
  }
}

}  // namespace
}  // namespace integration
