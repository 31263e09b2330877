#include "lib/url_class.h"

#include <gtest/gtest.h>

#include "url_test_helpers.h"

namespace quenlodar {
namespace {

using testing::url;

struct Case {
  const char* address;
  UrlClass expected;
};

void expect_classes(std::string_view server, std::initializer_list<Case> cases) {
  const auto server_url = url(server);
  for (const auto& c : cases) {
    EXPECT_EQ(classify_url(url(c.address), server_url), c.expected)
        << c.address << " against " << server;
  }
}

TEST(ClassifyUrl, ServerOriginAndSiblings) {
  expect_classes("https://app.x.y/",
                 {
                     {"https://app.x.y/anything?q#f", UrlClass::InApp},
                     {"https://app.x.y:443/accounts/google/login", UrlClass::InApp},
                     {"https://app.x.y:8443/", UrlClass::SystemHandler},
                     {"http://app.x.y/", UrlClass::SystemHandler},
                     {"https://api.x.y/", UrlClass::InApp},
                     {"https://api2.x.y/other", UrlClass::InApp},
                     {"https://apix.x.y/", UrlClass::InApp},
                     {"https://api-eu.x.y:8443/", UrlClass::InApp},
                     {"https://API.x.y/", UrlClass::InApp},
                     {"https://a.api.x.y/", UrlClass::SystemHandler},
                     {"https://apx.x.y/", UrlClass::SystemHandler},
                     {"https://ap.x.y/", UrlClass::SystemHandler},
                     {"https://x.y/", UrlClass::SystemHandler},
                     {"https://api.x.y.z/", UrlClass::SystemHandler},
                     {"https://apix.y/", UrlClass::SystemHandler},
                     {"http://api.x.y/accounts/google/login", UrlClass::SystemHandler},
                     {"https://example.com/", UrlClass::SystemHandler},
                 });
}

TEST(ClassifyUrl, NoSiblingsForATwoLabelServer) {
  expect_classes("https://x.y/", {
                                     {"https://api.y/", UrlClass::SystemHandler},
                                     {"https://api.x.y/", UrlClass::SystemHandler},
                                     {"https://x.y/accounts/a/login", UrlClass::InApp},
                                 });
  expect_classes("https://localhostish/", {{"https://api.localhostish/", UrlClass::SystemHandler}});
}

TEST(ClassifyUrl, SignInRouteAndNearMisses) {
  expect_classes("https://app.x.y/",
                 {
                     {"https://api.x.y/accounts/google/login", UrlClass::SignInRoute},
                     {"https://api.x.y/accounts/google/login///", UrlClass::SignInRoute},
                     {"https://api.x.y/accounts/google/login?next=%2Fhome", UrlClass::SignInRoute},
                     {"https://api.x.y/accounts/google/login#frag", UrlClass::SignInRoute},
                     {"https://api.x.y/accounts/a_b-9/login", UrlClass::SignInRoute},
                     {"https://api.x.y/accounts/Google/login", UrlClass::InApp},
                     {"https://api.x.y/accounts//login", UrlClass::InApp},
                     {"https://api.x.y/accounts/google/login/next", UrlClass::InApp},
                     {"https://api.x.y/accounts/google", UrlClass::InApp},
                     {"https://api.x.y/x/accounts/google/login", UrlClass::InApp},
                     {"https://api.x.y//accounts/google/login", UrlClass::InApp},
                     {"https://api.x.y/accounts/go%6Fgle/login", UrlClass::InApp},
                     {"https://api.x.y/accounts/g.o/login", UrlClass::InApp},
                     {"https://api.x.y/", UrlClass::InApp},
                 });
}

TEST(ClassifyUrl, Providers) {
  expect_classes("https://app.x.y/",
                 {
                     {"https://accounts.google.com/o/oauth2", UrlClass::InApp},
                     {"https://login.microsoftonline.com/", UrlClass::InApp},
                     {"https://login.live.com/", UrlClass::InApp},
                     {"https://checkout.stripe.com/pay", UrlClass::InApp},
                     {"https://billing.stripe.com/p", UrlClass::InApp},
                     {"https://checkout.stripe.com:8443/", UrlClass::InApp},
                     {"http://accounts.google.com/", UrlClass::SystemHandler},
                     {"https://evil.accounts.google.com/", UrlClass::SystemHandler},
                     {"https://stripe.com/", UrlClass::SystemHandler},
                 });
  EXPECT_EQ(PROVIDER_HOSTS[0], "accounts.google.com");
  EXPECT_EQ(PROVIDER_HOSTS[4], "billing.stripe.com");
}

TEST(ClassifyUrl, LoopbackServer) {
  expect_classes("http://localhost:3000/",
                 {
                     {"http://localhost:3000/x", UrlClass::InApp},
                     {"http://localhost:9999/", UrlClass::InApp},
                     {"https://127.0.0.1/", UrlClass::InApp},
                     {"http://127.1:5/", UrlClass::InApp},
                     {"http://[0:0:0:0:0:0:0:1]/", UrlClass::InApp},
                     {"http://LOCALHOST:1/", UrlClass::InApp},
                     {"http://127.0.0.1:4000/accounts/google/login/", UrlClass::SignInRoute},
                     {"http://localhost:3000/accounts/google/login", UrlClass::InApp},
                     {"http://127.0.0.2/", UrlClass::SystemHandler},
                     {"http://0.0.0.0:3000/", UrlClass::SystemHandler},
                     {"ws://localhost:3000/", UrlClass::SystemHandler},
                 });
}

TEST(ClassifyUrl, LocalPagesAndSchemes) {
  expect_classes("https://app.x.y/",
                 {
                     {"trellis://localhost/index.html", UrlClass::InApp},
                     {"trellis://localhost/index.html?choose=1", UrlClass::InApp},
                     {"http://trellis.localhost/", UrlClass::InApp},
                     {"https://trellis.localhost:8080/index.html", UrlClass::InApp},
                     {"trellis://otherhost/", UrlClass::SystemHandler},
                     {"about:blank", UrlClass::InApp},
                     {"blob:https://app.x.y/uuid", UrlClass::InApp},
                     {"blob:null/uuid", UrlClass::InApp},
                     {"file:///etc/passwd", UrlClass::Blocked},
                     {"data:text/html,hi", UrlClass::Blocked},
                     {"javascript:alert(1)", UrlClass::Blocked},
                     {"vbscript:msgbox", UrlClass::Blocked},
                     {"mailto:a@b.c", UrlClass::SystemHandler},
                     {"tel:+123", UrlClass::SystemHandler},
                     {"ftp://files.x.y/", UrlClass::SystemHandler},
                     {"quenlodar://chat", UrlClass::SystemHandler},
                 });
}

TEST(ClassifyUrl, EnumIsOneByte) {
  EXPECT_EQ(sizeof(UrlClass), 1u);
}

TEST(SlugSet, Bytes) {
  EXPECT_FALSE(has_byte_outside_slug_set(""));
  EXPECT_FALSE(has_byte_outside_slug_set("az09_-"));
  for (const char* text : {"A", "a.b", "a/b", "%41", "\xc3\xa9", " "}) {
    EXPECT_TRUE(has_byte_outside_slug_set(text)) << text;
  }
}

}  // namespace
}  // namespace quenlodar
