/*
 * Checks who may run which command. The fixture fills an Authority's allowed and denied tables
 * with one small case per rule, and its helper turns a window label, a webview label and a page
 * address into the Caller that is asked about. Separate tests pin down which addresses count as
 * local pages, since that decides between local and remote grants, and the wording of a refusal.
 */
#include <gtest/gtest.h>

#include "trellis/authority.h"
#include "trellis/local_origin.h"
#include "whatwg/url.h"

namespace {

// A bad address is recorded as a failure and an empty Url is returned. The test therefore fails
// even where it expects a refusal, which an empty Url might also produce.
whatwg::Url url(const char* text) {
  auto parsed = whatwg::parse(text);
  if (!parsed) ADD_FAILURE() << "does not parse: " << text;
  return parsed.value_or(whatwg::Url{});
}

// The context stays at CommandGrant's default, which the tests rely on being the local one.
// Without a webview argument the list of webview patterns stays empty, so only the window label
// can fit.
trellis::CommandGrant local_grant(const char* window, const char* webview = nullptr) {
  trellis::CommandGrant grant;
  grant.window_patterns.emplace_back(window);
  if (webview != nullptr) grant.webview_patterns.emplace_back(webview);
  return grant;
}

trellis::CommandGrant remote_grant(const char* window, const char* pattern) {
  trellis::CommandGrant grant = local_grant(window);
  grant.context = trellis::CommandGrant::Context::Remote;
  // The null is the compiled pattern: the grant carries its text but nothing to match a page with.
  grant.remote = trellis::RemoteOriginPattern{pattern, nullptr};
  return grant;
}

TEST(LocalPage, IsExactlyTheTrellisSchemeOnLocalhost) {
  struct Case {
    const char* url;
    bool local;
  };
  // Scheme and host must be equal as a whole and no port may be given, while path, query and
  // fragment are free. The hosts and schemes that merely begin with the right word would slip
  // through a prefix comparison.
  const Case cases[] = {
      {"trellis://localhost/index.html", true},
      {"trellis://localhost", true},
      {"trellis://localhost/deep/page?q=1#f", true},
      {"http://trellis.localhost/index.html", false},
      {"https://trellis.localhost/index.html", false},
      {"http://localhost/index.html", false},
      {"trellis://localhost:8080/index.html", false},
      {"trellis://localhost.evil.example/", false},
      {"trellis://other/index.html", false},
      {"trellisx://localhost/", false},
      {"https://app.quenlodar.io/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(trellis::is_local_page(url(c.url)), c.local) << c.url;
}

TEST(NotAllowedMessage, NamesTheCommandKey) {
  EXPECT_EQ(trellis::not_allowed_message("plugin:opener|open_url"),
            "Command plugin:opener|open_url not allowed by ACL");
  EXPECT_EQ(trellis::not_allowed_message("set_server"), "Command set_server not allowed by ACL");
}

class AuthorityTest : public ::testing::Test {
 protected:
  AuthorityTest() {
    authority.allowed_commands["plugin:x|local"] = {local_grant("main")};
    // The window pattern fits none of the labels used here, so a call that passes can only have
    // done so through "view-*".
    authority.allowed_commands["plugin:x|webview"] = {local_grant("nomatch", "view-*")};
    authority.allowed_commands["plugin:x|remote"] = {remote_grant("main", "https://example.com")};
    authority.allowed_commands["plugin:x|denied"] = {local_grant("main")};
    // The allowed grant above is the same as for "plugin:x|local", so only this entry can account
    // for a refusal of the main window on a local page.
    authority.denied_commands["plugin:x|denied"] = {local_grant("*")};
    authority.allowed_commands["granted_app_command"] = {local_grant("main")};
  }

  bool allows(std::string_view key, const char* window, const char* page,
              const char* webview = "main") {
    // Caller takes the page by pointer, so the Url needs a name and must live until the call
    // returns.
    whatwg::Url page_url = url(page);
    return authority.allows(key, trellis::Caller{window, webview, &page_url});
  }

  trellis::Authority authority;
  const char* local = "trellis://localhost/index.html";
  const char* remote = "https://example.com/";
};

TEST_F(AuthorityTest, AGrantFitsByWindowLabelAndLocalContext) {
  EXPECT_TRUE(allows("plugin:x|local", "main", local));
  EXPECT_FALSE(allows("plugin:x|local", "other", local));
  EXPECT_FALSE(allows("plugin:x|local", "main", remote));
  EXPECT_FALSE(allows("plugin:x|local", "main", "http://trellis.localhost/index.html"));
  EXPECT_FALSE(allows("plugin:x|unknown", "main", local));
}

TEST_F(AuthorityTest, AWebViewPatternFitsWhenTheWindowPatternDoesNot) {
  EXPECT_TRUE(allows("plugin:x|webview", "main", local, "view-1"));
  EXPECT_FALSE(allows("plugin:x|webview", "main", local, "main"));
}

TEST_F(AuthorityTest, TheDeniedTableComesFirst) {
  EXPECT_FALSE(allows("plugin:x|denied", "main", local));
}

TEST_F(AuthorityTest, ACallerWithoutAPageGetsNothing) {
  // The same key and window pass with a local page, so the null page alone causes the refusal.
  EXPECT_FALSE(authority.allows("plugin:x|local", trellis::Caller{"main", "main", nullptr}));
}

TEST_F(AuthorityTest, LocalPageContextNeverFitsARemoteGrant) {
  EXPECT_FALSE(allows("plugin:x|remote", "main", local));
}

// A remote grant without a compiled pattern fits no page (the real grants' table is in
// tests/context).
TEST_F(AuthorityTest, AnUncompiledRemoteGrantFitsNoPage) {
  EXPECT_FALSE(allows("plugin:x|remote", "main", remote));
}

TEST_F(AuthorityTest, BareKeysFromLocalPagesPassOnlyWhileLocalCallsAreUnchecked) {
  // With checking off, a key that is in neither table passes from any window, but only on a local
  // page and only without the "plugin:" prefix. With checking on, the same key needs a grant, and
  // the window label counts again.
  authority.check_local_calls = false;
  EXPECT_TRUE(allows("ungranted_app_command", "main", local));
  EXPECT_TRUE(allows("ungranted_app_command", "other", local));
  EXPECT_FALSE(allows("ungranted_app_command", "main", remote));
  EXPECT_FALSE(allows("plugin:x|ungranted", "main", local));

  authority.check_local_calls = true;
  EXPECT_FALSE(allows("ungranted_app_command", "main", local));
  EXPECT_TRUE(allows("granted_app_command", "main", local));
  EXPECT_FALSE(allows("granted_app_command", "other", local));
}

}  // namespace
