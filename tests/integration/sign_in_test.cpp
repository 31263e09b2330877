// The desktop sign-in hand-off: a sign-in link on a loopback sibling of the server makes the
// program probe the server's "/auth/desktop"; a redirect sends the link to the browser through
// that address, anything else loads the link in the window once.
//
// A probe over https with a certificate from a private authority is not covered here: the web view
// refuses such a server before any page could show a sign-in link. The refusal of that authority
// by the probe's HTTP client is shown by the client's own tests.

#include <gmock/gmock.h>

#include "integration_test.h"
#include "server_page.h"

namespace integration {
namespace {

using Calls = std::vector<std::vector<std::string>>;

constexpr char kSignInTarget[] = "/accounts/google/login?next=%2Fhome";

class SignIn : public IntegrationTest {
 protected:
  // The sign-in link on "localhost" while the server is "127.0.0.1": a loopback sibling.
  static std::string sign_in_link(int port) {
    return "http://localhost:" + std::to_string(port) + kSignInTarget;
  }

  void open_page_clicking_sign_in(const std::string& script) {
    server.answer("/", page(server_page(script)));
    start();
    ASSERT_TRUE(wait_for_server_page());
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

  std::string handoff_address() const {
    const std::string port = std::to_string(server.port());
    return server.origin() + "/auth/desktop?to=http%3A%2F%2Flocalhost%3A" + port +
           "%2Faccounts%2Fgoogle%2Flogin%3Fnext%3D%252Fhome";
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

TEST_F(SignIn, TwoQuickClicksMakeTwoProbes) {
  server.answer("/auth/desktop", with_status(302));
  const std::string link = sign_in_link(server.port());
  open_page_clicking_sign_in("follow('" + link + "');\nsetTimeout(() => follow('" + link +
                             "'), 300);");
  ASSERT_TRUE(server.wait_for("/auth/desktop", kActionLimit, 2));
  ASSERT_TRUE(eventually([&] { return sandbox.calls("xdg-open").size() == 2; }, kActionLimit));
  EXPECT_EQ(sandbox.calls("xdg-open"), (Calls{{handoff_address()}, {handoff_address()}}));
  EXPECT_EQ(server.count("/accounts/google/login"), 0u);
}

}  // namespace
}  // namespace integration
