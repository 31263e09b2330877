// A page of the server calls commands that only the start page may call, without pause, while the
// program takes the window elsewhere: to the start page ("Change Server…", then the start page's
// open_server back to the server), to a deep link's page, and to a sign-in link loaded after the
// probe. Every call is judged by the page that sent it, so none is allowed and settings.json stays.

#include <gmock/gmock.h>
#include <signal.h>

#include "integration_test.h"
#include "server_page.h"

namespace integration {
namespace {

constexpr int kRounds = 20;
constexpr char kSignInPath[] = "/accounts/google/login";

// Keeps eight calls in flight: set_server and a window command granted to the start page only.
// Any answer but the refusal is reported to "/allowed"; `then` runs once calls have been answered.
std::string hammering(const std::string& then) {
  return "const invoke = window.__TRELLIS__.core.invoke;\n"
         "const calls = [['set_server', { server: 'custom', customUrl: 'http://127.0.0.1:9' }],\n"
         "               ['plugin:window|is_visible', {}]];\n"
         "let answered = 0;\n"
         "function call(n) {\n"
         "  const [cmd, args] = calls[n % 2];\n"
         "  invoke(cmd, args).then(() => navigator.sendBeacon('/allowed?' + cmd),\n"
         "    (e) => { if (e !== 'Command ' + cmd + ' not allowed by ACL')\n"
         "      navigator.sendBeacon('/allowed?' + cmd); })\n"
         "    .finally(() => { if (++answered === 40) { fetch('/hammering'); " +
         then +
         " } call(n + 1); });\n"
         "}\n"
         "for (let n = 0; n < 8; ++n) call(n);";
}

class CommandGrants : public IntegrationTest {
 protected:
  void SetUp() override {
    IntegrationTest::SetUp();
    settings_before = read_file(sandbox.app_config() / "settings.json");
  }

  void expect_nothing_allowed() {
    EXPECT_EQ(server.count("/allowed"), 0u);
    EXPECT_EQ(read_file(sandbox.app_config() / "settings.json"), settings_before);
  }

  std::string settings_before;
};

TEST_F(CommandGrants, NoneWhileChangeServerOpensTheStartPageAndOpenServerLeavesIt) {
  server.answer("/", page(server_page(hammering(""))));
  for (int round = 1; round <= kRounds; ++round) {
    auto& program = start();
    ASSERT_TRUE(server.wait_for("/hammering", kStartLimit, round))
        << "round " << round << ", " << server.count("/allowed") << " calls allowed, settings "
        << read_file(sandbox.app_config() / "settings.json");
    const auto item = tray_item();
    ASSERT_TRUE(item) << "round " << round
                      << ": no tray item; the run wrote: " << program.error_output();
    ASSERT_TRUE(tray.click(*item, "Change Server\u2026"));
    ASSERT_TRUE(server.wait_for("/left", kActionLimit, round)) << "round " << round;
    kill(program.pid(), SIGKILL);
    ASSERT_TRUE(program.wait(kActionLimit));
  }
  expect_nothing_allowed();
}

TEST_F(CommandGrants, NoneWhileDeepLinksOpenPagesOfTheServer) {
  server.answer("/", page(server_page(hammering(""))));
  start();
  for (int round = 1; round <= kRounds; ++round) {
    ASSERT_TRUE(server.wait_for("/hammering", kStartLimit, round)) << "round " << round;
    const auto ended = second_start({"quenlodar:///?round=" + std::to_string(round)});
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->code, 0);
  }
  ASSERT_TRUE(server.wait_for("/hammering", kActionLimit, kRounds + 1));
  expect_nothing_allowed();
}

TEST_F(CommandGrants, NoneWhileTheSignInFallBackLoadsTheLinkInTheWindow) {
  // The probe answers 200, so every click loads the link in the window, whose page goes back.
  server.answer("/auth/desktop", with_status(200));
  const std::string link =
      "http://localhost:" + std::to_string(server.port()) + kSignInPath + "?next=%2F";
  server.answer("/", page(server_page(hammering("follow('" + link + "');"))));
  server.answer(kSignInPath,
                page(server_page(hammering("location = '" + server.origin() + "/';"))));
  start();
  ASSERT_TRUE(server.wait_for(kSignInPath, kStartLimit * 2, kRounds));
  ASSERT_TRUE(server.wait_for("/hammering", kActionLimit, 2 * std::size_t{kRounds}));
  expect_nothing_allowed();
}

}  // namespace
}  // namespace integration
