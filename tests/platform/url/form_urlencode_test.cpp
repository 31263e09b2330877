/*
 * Checks form encoding on fixed byte strings, then in use, with a whole address passed as a query
 * parameter of another URL.
 */
#include <gtest/gtest.h>

#include <string>

#include "whatwg/url.h"

namespace {

// The input is a std::string because one case holds a zero byte, which would end a C string.
struct FormCase {
  std::string bytes;
  const char* encoded;
};

class FormUrlencode : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormUrlencode, EncodesBytes) {
  EXPECT_EQ(whatwg::form_urlencode(GetParam().bytes), GetParam().encoded);
}

// A percent sign in the input is encoded again, so %2F becomes %252F and one decoding restores it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormUrlencode,
    ::testing::Values(
        FormCase{"https://api.x.y/accounts/google/login?next=%2Fhome",
                 "https%3A%2F%2Fapi.x.y%2Faccounts%2Fgoogle%2Flogin%3Fnext%3D%252Fhome"},
        FormCase{"a b+c", "a+b%2Bc"}, FormCase{"caf\xC3\xA9 \xE2\x82\xAC", "caf%C3%A9+%E2%82%AC"},
        FormCase{"AZaz09*-._", "AZaz09*-._"}, FormCase{"~!'()&=#?", "%7E%21%27%28%29%26%3D%23%3F"},
        FormCase{std::string("\0\xFF", 2), "%00%FF"}, FormCase{"", ""}));

TEST(FormUrlencode, HandOffAddress) {
  const auto sign_in = whatwg::parse("https://api.x.y/accounts/google/login?next=%2Fhome#top");
  ASSERT_TRUE(sign_in);
  const auto probe = whatwg::parse("https://app.x.y/auth/desktop");
  ASSERT_TRUE(probe);
  const auto hand_off =
      whatwg::parse(probe->href() + "?to=" + whatwg::form_urlencode(sign_in->href()));
  ASSERT_TRUE(hand_off);
  // The inner # has to arrive as %23, since a bare one would start the outer URL's fragment and
  // the query would lose top.
  EXPECT_EQ(hand_off->query(),
            "to=https%3A%2F%2Fapi.x.y%2Faccounts%2Fgoogle%2Flogin%3Fnext%3D%252Fhome%23top");
}

}  // namespace
