// The window's web process dying: killed, or broken by a page. The window loads the service again
// through the start page; after three deaths within a minute it stays on the start page's offline
// screen. A death is not an end: the window keeps its state and the instance its bus name.

#include <signal.h>

#include <gmock/gmock.h>

#include <algorithm>

#include "integration_test.h"
#include "process_info.h"
#include "server_page.h"

namespace integration {
namespace {

// The kernel keeps 15 bytes of a process's name.
constexpr char kWebProcess[] = "WebKitWebProces";
constexpr char kDeathLine[] = "The page's web process crashed";

std::size_t lines_saying(const std::string& output, const std::string& text) {
  std::size_t count = 0;
  for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) {
    ++count;
  }
  return count;
}

class WebProcess : public IntegrationTest {
 protected:
  // Kills every web process of the run (the one of a page left behind may still be there beside
  // the window's own) and waits until a new one has started.
  static void kill_web_processes(const Program& program) {
    std::vector<pid_t> victims;
    ASSERT_TRUE(
        eventually([&] { return !(victims = children_named(program.pid(), kWebProcess)).empty(); },
                   kActionLimit));
    for (const pid_t victim : victims) ASSERT_EQ(kill(victim, SIGKILL), 0);
    ASSERT_TRUE(eventually(
        [&] {
          for (const pid_t child : children_named(program.pid(), kWebProcess)) {
            if (std::find(victims.begin(), victims.end(), child) == victims.end()) return true;
          }
          return false;
        },
        kActionLimit))
        << "no web process came after the killed ones";
  }
};

TEST_F(WebProcess, AKilledOneLoadsTheServiceAgainInTheHiddenWindow) {
  Program* program = nullptr;
  std::optional<Window> window;
  ASSERT_NO_FATAL_FAILURE(start_and_hide_on_server_page(program, window));
  ASSERT_NO_FATAL_FAILURE(kill_web_processes(*program));
  ASSERT_TRUE(server.wait_for("/", kActionLimit, 2));
  EXPECT_EQ(server.count("/health"), 2u);
  EXPECT_EQ(lines_saying(program->error_output(), kDeathLine), 1u) << program->error_output();
  EXPECT_TRUE(program->running());
  EXPECT_FALSE(x.mapped(*window));

  // The instance still owns its bus name: a second start hands its link over.
  const auto ended = second_start({"quenlodar://chat/room/9"});
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->exited);
  EXPECT_EQ(ended->code, 0);
  EXPECT_TRUE(server.wait_for("/chat/room/9", kActionLimit));
  EXPECT_TRUE(eventually([&] { return x.mapped(*window); }, kActionLimit));
}

TEST_F(WebProcess, TheThirdDeathWithinAMinuteLeavesTheOfflineScreen) {
  Program& program = start();
  const auto window = main_window(program);
  ASSERT_TRUE(window);
  ASSERT_TRUE(wait_for_server_page());
  const auto size = x.size(*window);
  for (std::size_t death = 1; death <= 2; ++death) {
    ASSERT_NO_FATAL_FAILURE(kill_web_processes(program));
    ASSERT_TRUE(server.wait_for("/", kActionLimit, death + 1)) << "after death " << death;
  }
  ASSERT_NO_FATAL_FAILURE(kill_web_processes(program));
  // The start page shows without probing the server, and waits for the person.
  EXPECT_TRUE(
      throughout([&] { return server.count("/health") == 3 && server.count("/") == 3; }, 3s));
  EXPECT_EQ(lines_saying(program.error_output(), kDeathLine), 3u) << program.error_output();
  EXPECT_TRUE(program.running());
  EXPECT_TRUE(x.mapped(*window));
  EXPECT_EQ(x.size(*window), size);
}

// WebKit's serializer cannot take an array nested 30,000 deep: posting one to the message handler
// kills the page's web process, and the window comes back as after any other death.
TEST_F(WebProcess, APostTheMessageHandlerCannotTakeBringsTheServiceBack) {
  server.answer("/", page(server_page(R"JS(
let nested = [];
for (let i = 0; i < 30000; i += 1) nested = [nested];
fetch('/posting', {mode: 'no-cors'}).then(() => {
  window.webkit.messageHandlers.trellis.postMessage(nested);
  fetch('/posted', {mode: 'no-cors'});
});
)JS")));
  Program& program = start();
  ASSERT_TRUE(server.wait_for("/posting", kStartLimit));
  ASSERT_TRUE(server.wait_for("/", kActionLimit, 2));
  EXPECT_EQ(server.count("/health"), 2u);
  EXPECT_EQ(server.count("/posted"), 0u);
  EXPECT_GE(lines_saying(program.error_output(), kDeathLine), 1u) << program.error_output();
  EXPECT_TRUE(program.running());
}

}  // namespace
}  // namespace integration
