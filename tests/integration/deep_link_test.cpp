// Links of the quenlodar scheme: at start, through second starts (one at a time and many at once),
// and while the start page has not yet reached the server.

#include <gmock/gmock.h>

#include "integration_test.h"
#include "server_page.h"

namespace integration {
namespace {

using DeepLinks = IntegrationTest;

TEST_F(DeepLinks, TheStartUpLinkOpensAfterTheProbe) {
  start({"quenlodar://chat/room/5"});
  ASSERT_TRUE(server.wait_for("/chat/room/5", kStartLimit));
  const auto targets = server.targets();
  ASSERT_GE(targets.size(), 2u);
  EXPECT_EQ(targets[0], "/health");
  EXPECT_EQ(targets[1], "/chat/room/5");
  EXPECT_EQ(server.count("/"), 0u);
}

class SecondStarts : public IntegrationTest {
 protected:
  // The running window is hidden first: every second start brings it back, and `opens` is the
  // request that the running window makes for it (none when null).
  void second_start_shows_the_window(const std::vector<std::string>& arguments, const char* opens) {
    server.answer("/", page(server_page("")));
    Program* first = nullptr;
    std::optional<Window> window;
    ASSERT_NO_FATAL_FAILURE(start_and_hide_on_server_page(first, window));
    const auto before = server.targets().size();

    const auto ended = second_start(arguments);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->exited);
    EXPECT_EQ(ended->code, 0);
    EXPECT_TRUE(eventually([&] { return x.mapped(*window); }, kActionLimit));
    if (opens != nullptr) {
      EXPECT_TRUE(server.wait_for(opens, kActionLimit));
    } else {
      EXPECT_TRUE(throughout([&] { return server.targets().size() == before; }, 3s))
          << "unexpected request " << server.targets().back();
    }
    EXPECT_TRUE(first->running());
    EXPECT_EQ(x.mapped_count(first->pid()), 1);
  }
};

TEST_F(SecondStarts, WithOneLinkOpensItsPath) {
  second_start_shows_the_window({"quenlodar://chat/room/7?x=1"}, "/chat/room/7?x=1");
}

TEST_F(SecondStarts, WithoutArgumentsOnlyShowsTheWindow) {
  second_start_shows_the_window({}, nullptr);
}

TEST_F(SecondStarts, WithTwoLinksOnlyShowsTheWindow) {
  second_start_shows_the_window({"quenlodar://a", "quenlodar://b"}, nullptr);
}

TEST_F(SecondStarts, WithALinkOfAnotherSchemeOnlyShowsTheWindow) {
  second_start_shows_the_window({"https://elsewhere.example/x"}, nullptr);
}

// A backslash after the link's slashes makes the joined path "//127.0.0.1:PORT/...": another
// loopback port, which the window would load as a sibling of the loopback server.
std::string link_off_the_server(const TestServer& elsewhere) {
  return "quenlodar:///\\127.0.0.1:" + std::to_string(elsewhere.port()) + "/stolen";
}

constexpr char kDroppedLink[] = "Dropped a quenlodar link: its page is not on the server.";

std::size_t lines_saying(const std::string& output, const std::string& line) {
  std::size_t count = 0;
  for (auto at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(SecondStarts, WithALinkLeadingOffTheServerOpensNothing) {
  TestServer elsewhere;
  server.answer("/", page(server_page("")));
  auto& first = start();
  ASSERT_TRUE(wait_for_server_page());
  const auto ended = second_start({link_off_the_server(elsewhere)});
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->exited);
  EXPECT_EQ(ended->code, 0);
  // A later link still opens, and by then the first one would have been loaded.
  ASSERT_EQ(second_start({"quenlodar://after"})->code, 0);
  ASSERT_TRUE(server.wait_for("/after", kActionLimit));
  EXPECT_EQ(elsewhere.count("/stolen"), 0u);
  EXPECT_TRUE(sandbox.calls("xdg-open").empty());
  EXPECT_EQ(lines_saying(first.error_output(), kDroppedLink), 1u) << first.error_output();
}

TEST_F(DeepLinks, AStartUpLinkLeadingOffTheServerOpensTheServerItself) {
  TestServer elsewhere;
  auto& program = start({link_off_the_server(elsewhere)});
  ASSERT_TRUE(wait_for_server_page());
  EXPECT_TRUE(throughout([&] { return elsewhere.count("/stolen") == 0; }, 2s));
  EXPECT_EQ(lines_saying(program.error_output(), kDroppedLink), 1u) << program.error_output();
}

TEST_F(DeepLinks, TwentySecondStartsAtOnceAllEndAndTheFirstKeepsWorking) {
  auto& first = start();
  ASSERT_TRUE(wait_for_server_page());
  const std::vector<std::vector<std::string>> mixed = {{},
                                                       {"quenlodar://burst"},
                                                       {"quenlodar://a", "quenlodar://b"},
                                                       {"mailto:someone@example.com"}};
  std::vector<Program*> starts;
  starts.reserve(20);
  for (int i = 0; i < 20; ++i) starts.push_back(&start(mixed[i % mixed.size()]));
  for (Program* second : starts) {
    const auto ended = second->wait(kStartLimit);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->exited);
    EXPECT_EQ(ended->code, 0);
  }
  EXPECT_TRUE(first.running());
  const auto ended = second_start({"quenlodar://later/one"});
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->code, 0);
  EXPECT_TRUE(server.wait_for("/later/one", kActionLimit));
}

// The probe is held: the page is still connecting when the links come, so they wait for it.
TEST_F(DeepLinks, LinksBeforeTheServerIsReachedWaitAndOnlyTheLaterOneOpens) {
  server.answer("/health", held());
  start();
  ASSERT_TRUE(server.wait_for("/health", kStartLimit));
  const auto probed = Clock::now();
  for (const char* link : {"quenlodar://first/link", "quenlodar://second/link"}) {
    const auto ended = second_start({link});
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->code, 0);
  }
  // The start page gives its probe 8 seconds; the answer must come before that.
  ASSERT_LT(Clock::now() - probed, 6s) << "second starts too slow for this machine";
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/health"}));
  server.release_held();
  ASSERT_TRUE(server.wait_for("/second/link", kActionLimit));
  EXPECT_TRUE(throughout([&] { return server.count("/first/link") == 0; }, 2s));
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/health", "/second/link"}));
}

}  // namespace
}  // namespace integration
