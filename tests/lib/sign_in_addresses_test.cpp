#include "lib/sign_in_addresses.h"

#include <gtest/gtest.h>

#include "url_test_helpers.h"

namespace quenlodar {
namespace {

using testing::url;

TEST(SignInAddresses, ProbeAndHandOff) {
  const auto probe = sign_in_probe_url(url("https://app.x.y"));
  ASSERT_TRUE(probe.has_value());
  EXPECT_EQ(probe->href(), "https://app.x.y/auth/desktop");
  EXPECT_EQ(
      sign_in_handoff_url(*probe, url("https://api.x.y/accounts/google/login?next=%2Fhome")),
      "https://app.x.y/auth/desktop?to=https%3A%2F%2Fapi.x.y%2Faccounts%2Fgoogle%2Flogin%3Fnext%"
      "3D%252Fhome");
}

TEST(SignInAddresses, ProbeKeepsTheServerOriginOnly) {
  EXPECT_EQ(sign_in_probe_url(url("http://localhost:3000/base/path?q#f"))->href(),
            "http://localhost:3000/auth/desktop");
  EXPECT_EQ(sign_in_probe_url(url("mailto:x@y")), std::nullopt);
}

// A hand-edited custom address may carry a user name and password; neither goes out.
TEST(SignInAddresses, CarryNoCredentials) {
  const auto probe = sign_in_probe_url(url("https://user:secret@app.x.y:8443/base"));
  ASSERT_TRUE(probe.has_value());
  EXPECT_EQ(probe->href(), "https://app.x.y:8443/auth/desktop");
  EXPECT_EQ(
      sign_in_handoff_url(*probe, url("https://api.x.y/accounts/google/login")),
      "https://app.x.y:8443/auth/desktop?to=https%3A%2F%2Fapi.x.y%2Faccounts%2Fgoogle%2Flogin");
  EXPECT_EQ(sign_in_probe_url(url("http://user@[::1]:3000/"))->href(),
            "http://[::1]:3000/auth/desktop");
}

TEST(SignInAddresses, HandOffEncodesTheWholeAddress) {
  const auto probe = *sign_in_probe_url(url("https://app.x.y/"));
  EXPECT_EQ(sign_in_handoff_url(probe, url("https://api.x.y/accounts/a b/login#frag*-._~é")),
            "https://app.x.y/auth/"
            "desktop?to=https%3A%2F%2Fapi.x.y%2Faccounts%2Fa%2520b%2Flogin%23frag*-._"
            "%7E%25C3%25A9");
}

}  // namespace
}  // namespace quenlodar
