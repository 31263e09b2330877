// The desktop sign-in hand-off: a sign-in link on a loopback sibling of the server makes the
// program probe the server's "/auth/desktop"; a redirect sends the link to the browser through
// that address, anything else loads the link in the window once.
//
// A probe over https with a certificate from a private authority is not covered here: the web view
// refuses such a server before any page could show a sign-in link. The refusal of that authority
// by the probe's HTTP client is shown by the client's own tests.

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>

#include "integration_test.h"
#include "process_info.h"
#include "server_page.h"

namespace integration {
namespace {

using Calls = std::vector<std::vector<std::string>>;

constexpr char kSignInTarget[] = "/accounts/google/login?next=%2Fhome";
constexpr char kGitHubTarget[] = "/accounts/github/login?next=%2Fhome";

class SignIn : public IntegrationTest {
 protected:
  // The sign-in link on "localhost" while the server is "127.0.0.1": a loopback sibling.
  static std::string sign_in_link(int port, const std::string& target = kSignInTarget) {
    return "http://localhost:" + std::to_string(port) + target;
  }

  Program& open_page_clicking_sign_in(const std::string& script) {
    server.answer("/", page(server_page(script)));
    Program& program = start();
    EXPECT_TRUE(wait_for_server_page());
    return program;
  }

  void click_sign_in_with_probe_answer(Answer probe) {
    server.answer("/auth/desktop", std::move(probe));
    open_page_clicking_sign_in("follow('" + sign_in_link(server.port()) + "');");
  }

  // The link loads in the window exactly once, and nothing goes to the browser.
  void expect_loaded_in_the_window_once(const TestServer& host) {
    ASSERT_TRUE(host.wait_for(kSignInTarget, kActionLimit));
    EXPECT_TRUE(throughout([&] { return host.count("/accounts/google/login") == 1; }, 2s));
    EXPECT_TRUE(sandbox.calls("xdg-open").empty());
  }

  std::string handoff_address(const std::string& slug = "google") const {
    const std::string port = std::to_string(server.port());
    return server.origin() + "/auth/desktop?to=http%3A%2F%2Flocalhost%3A" + port +
           "%2Faccounts%2F" + slug + "%2Flogin%3Fnext%3D%252Fhome";
  }

  // A page that says "/ready", waits a while (so the test can see the program at rest), then
  // clicks the Google sign-in link `clicks - 1` times and the GitHub one last, a few milliseconds
  // apart, and says "/clicked".
  std::string clicking_script(int clicks) const {
    return "const google = '" + sign_in_link(server.port()) + "';\n" + "const github = '" +
           sign_in_link(server.port(), kGitHubTarget) + "';\n" +
           "const clicks = " + std::to_string(clicks) + ";\n" + R"JS(
fetch('/ready', {mode: 'no-cors'});
let clicked = 0;
setTimeout(() => {
  const timer = setInterval(() => {
    clicked += 1;
    follow(clicked === clicks ? github : google);
    if (clicked === clicks) {
      clearInterval(timer);
      fetch('/clicked', {mode: 'no-cors'});
    }
  }, 2);
}, 1500);
)JS";
  }
};

TEST_F(SignIn, ARedirectSendsTheLinkToTheBrowserThroughTheServer) {
  Answer redirect = with_status(302);
  redirect.location = "https://elsewhere.example/ignored";
  click_sign_in_with_probe_answer(redirect);
  ASSERT_TRUE(eventually([&] { return !sandbox.calls("xdg-open").empty(); }, kActionLimit));
  EXPECT_EQ(sandbox.calls("xdg-open"), (Calls{{handoff_address()}}));
  EXPECT_EQ(server.first("/auth/desktop")->target, "/auth/desktop");
  EXPECT_EQ(server.first("/auth/desktop")->user_agent, "quenlodar-desktop/0.1.0");
  EXPECT_TRUE(throughout(
      [&] { return server.count("/accounts/google/login") == 0 && server.count("/left") == 0; },
      2s));
}

TEST_F(SignIn, AnOkAnswerLoadsTheLinkInTheWindow) {
  click_sign_in_with_probe_answer(with_status(200));
  expect_loaded_in_the_window_once(server);
}

TEST_F(SignIn, ANotFoundAnswerLoadsTheLinkInTheWindow) {
  click_sign_in_with_probe_answer(with_status(404));
  expect_loaded_in_the_window_once(server);
}

TEST_F(SignIn, AProbeWithoutAnswerGivesUpAfterFiveSeconds) {
  click_sign_in_with_probe_answer(held());
  expect_loaded_in_the_window_once(server);
  const auto waited =
      server.first("/accounts/google/login")->at - server.first("/auth/desktop")->at;
  EXPECT_GE(waited, 4500ms);
  EXPECT_LT(waited, 15s);
}

// The server stops listening once its page has loaded; the page notices and clicks the link, which
// points at a second server so that its load in the window can still be seen.
TEST_F(SignIn, NothingListeningForTheProbeLoadsTheLinkInTheWindow) {
  TestServer sign_in_host;
  open_page_clicking_sign_in(
      "const ping = () => fetch('/ping', {mode: 'no-cors', cache: 'no-store'})\n"
      "    .then(() => setTimeout(ping, 200), () => follow('" +
      sign_in_link(sign_in_host.port()) + "'));\nping();");
  ASSERT_TRUE(server.wait_for("/ping", kActionLimit));
  server.stop();
  expect_loaded_in_the_window_once(sign_in_host);
}

// A page sends an expired session to sign in by setting its own address: the same hand-off as a
// click, whatever the probe answers.
TEST_F(SignIn, AScriptSendingTheWindowToTheLinkIsHandedToTheBrowserOnARedirect) {
  server.answer("/auth/desktop", with_status(303));
  open_page_clicking_sign_in("location.href = '" + sign_in_link(server.port()) + "';");
  ASSERT_TRUE(eventually([&] { return !sandbox.calls("xdg-open").empty(); }, kActionLimit));
  EXPECT_EQ(sandbox.calls("xdg-open"), (Calls{{handoff_address()}}));
  EXPECT_EQ(server.count("/auth/desktop"), 1u);
  EXPECT_TRUE(throughout([&] { return server.count("/accounts/google/login") == 0; }, 2s));
}

TEST_F(SignIn, AScriptSendingTheWindowToTheLinkLoadsItInTheWindowWithoutARedirect) {
  server.answer("/auth/desktop", with_status(200));
  open_page_clicking_sign_in("location.href = '" + sign_in_link(server.port()) + "';");
  expect_loaded_in_the_window_once(server);
  EXPECT_EQ(server.count("/auth/desktop"), 1u);
}

// A click after the probe's answer is in has a probe of its own: the second click waits for the
// server's "/again", which the test lets through once the browser has opened.
TEST_F(SignIn, AClickAfterTheAnswerProbesAgain) {
  server.answer("/auth/desktop", with_status(302));
  server.answer("/again", held());
  const std::string link = sign_in_link(server.port());
  open_page_clicking_sign_in("follow('" + link + "');\nfetch('/again', {mode: 'no-cors'})" +
                             ".then(() => follow('" + link + "'));");
  ASSERT_TRUE(eventually([&] { return sandbox.calls("xdg-open").size() == 1; }, kActionLimit));
  server.release_held();
  ASSERT_TRUE(server.wait_for("/auth/desktop", kActionLimit, 2));
  ASSERT_TRUE(eventually([&] { return sandbox.calls("xdg-open").size() == 2; }, kActionLimit));
  EXPECT_EQ(sandbox.calls("xdg-open"), (Calls{{handoff_address()}, {handoff_address()}}));
  EXPECT_EQ(server.count("/accounts/google/login"), 0u);
}

// 200 clicks while the probe takes 3 s: one probe and one thread for all of them, and its answer
// goes to the link clicked last.
TEST_F(SignIn, ClicksWhileTheProbeRunsShareItsAnswerWithTheLastLink) {
  constexpr int kClicks = 200;
  Answer probe = held();
  probe.status = 302;
  server.answer("/auth/desktop", probe);
  Program& program = open_page_clicking_sign_in(clicking_script(kClicks));
  ASSERT_TRUE(server.wait_for("/ready", kActionLimit));
  std::this_thread::sleep_for(500ms);
  const int threads_at_rest = thread_count(program.pid()).value_or(-1);
  const int files_at_rest = open_file_count(program.pid()).value_or(-1);
  ASSERT_TRUE(server.wait_for("/auth/desktop", kActionLimit));
  const auto probe_start = Clock::now();
  int threads = threads_at_rest;
  int files = files_at_rest;
  std::size_t probes = 0;
  const auto sample = [&] {
    threads = std::max(threads, thread_count(program.pid()).value_or(-1));
    files = std::max(files, open_file_count(program.pid()).value_or(-1));
    probes = std::max(probes, server.count("/auth/desktop"));
  };
  EXPECT_TRUE(eventually(
      [&] {
        sample();
        return server.count("/clicked") == 1 && Clock::now() - probe_start >= 3s;
      },
      kActionLimit));
  sample();
  std::printf(
      "%d clicks while the probe is held: %zu probes in flight, threads %d at rest and %d "
      "at most, open files %d at rest and %d at most\n",
      kClicks, probes, threads_at_rest, threads, files_at_rest, files);
  EXPECT_EQ(probes, 1u);
  EXPECT_LE(threads, threads_at_rest + 5);
  server.release_held();
  ASSERT_TRUE(eventually([&] { return !sandbox.calls("xdg-open").empty(); }, kActionLimit));
  EXPECT_TRUE(throughout([&] { return sandbox.calls("xdg-open").size() == 1; }, 2s));
  EXPECT_EQ(sandbox.calls("xdg-open").front(), std::vector<std::string>{handoff_address("github")});
  EXPECT_EQ(server.count("/auth/desktop"), 1u);
}

// Without the desktop sign-in the link clicked last loads in the window, the earlier one never.
TEST_F(SignIn, AClickWhileTheProbeRunsReplacesTheLinkThatLoadsInTheWindow) {
  Answer probe = held();
  probe.status = 404;
  server.answer("/auth/desktop", probe);
  open_page_clicking_sign_in(clicking_script(2));
  ASSERT_TRUE(server.wait_for("/clicked", kActionLimit));
  std::this_thread::sleep_for(300ms);
  server.release_held();
  ASSERT_TRUE(server.wait_for("/accounts/github/login", kActionLimit))
      << testing::PrintToString(server.targets());
  EXPECT_TRUE(throughout(
      [&] {
        return server.count("/accounts/github/login") == 1 &&
               server.count("/accounts/google/login") == 0;
      },
      2s));
  EXPECT_EQ(server.count("/auth/desktop"), 1u);
  EXPECT_TRUE(sandbox.calls("xdg-open").empty());
}

}  // namespace
}  // namespace integration
