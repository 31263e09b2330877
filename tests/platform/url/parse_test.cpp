// Parsing details that the conformance data does not reach: byte input, null versus empty
// components, and the accessors beyond the URL API's getters.

#include <gtest/gtest.h>

#include <string>

#include "whatwg/url.h"

namespace {

TEST(Parse, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string input;
    const char* href;
  };
  const Case cases[] = {
      {"https://a.b/\xFF", "https://a.b/%EF%BF%BD"},
      {"https://a.b/?\xC3", "https://a.b/?%EF%BF%BD"},
      // A broken-off sequence is one U+FFFD; the byte that broke it is read afresh.
      {"https://a.b/\xE2\x82x", "https://a.b/%EF%BF%BDx"},
      // An encoded surrogate is three bad bytes.
      {"https://a.b/#\xED\xA0\x80", "https://a.b/#%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      {"sc:\xC0\xAF", "sc:%EF%BF%BD%EF%BF%BD"},
      {std::string("https://a.b/\0x", 14), "https://a.b/%00x"},
  };
  for (const Case& c : cases) {
    const auto url = whatwg::parse(c.input);
    ASSERT_TRUE(url) << c.href;
    EXPECT_EQ(url->href(), c.href);
  }
  EXPECT_FALSE(whatwg::parse("https://\xFF.com/"));
}

TEST(Parse, TrimsAndRemovesTabsAndNewlines) {
  const auto url = whatwg::parse(" \x01\thttps://a\n.b/p\r?q#f\x1F ");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://a.b/p?q#f");
}

TEST(Parse, NullAndEmptyQueryAndFragment) {
  const auto none = whatwg::parse("https://a.b/p");
  const auto empty = whatwg::parse("https://a.b/p?#");
  ASSERT_TRUE(none && empty);
  EXPECT_EQ(none->query(), std::nullopt);
  EXPECT_EQ(none->fragment(), std::nullopt);
  EXPECT_EQ(empty->query(), "");
  EXPECT_EQ(empty->fragment(), "");
  EXPECT_EQ(empty->search(), "");
  EXPECT_EQ(empty->hash(), "");
  EXPECT_EQ(empty->href(), "https://a.b/p?#");
  EXPECT_EQ(empty->href_without_fragment(), "https://a.b/p?");
}

TEST(Parse, Components) {
  const auto url =
      whatwg::parse("HTTPS://us%65r:p@ss@EXAMPLE.com:8443/a/./b/../c%2F?x=1 2#frag ment");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_TRUE(url->is_special());
  EXPECT_EQ(url->username(), "us%65r");
  EXPECT_EQ(url->password(), "p%40ss");
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->host_and_port(), "example.com:8443");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->port_text(), "8443");
  EXPECT_FALSE(url->has_opaque_path());
  EXPECT_EQ(url->path_segments(), (std::vector<std::string>{"a", "c%2F"}));
  EXPECT_EQ(url->path(), "/a/c%2F");
  EXPECT_EQ(url->query(), "x=1%202");
  EXPECT_EQ(url->fragment(), "frag%20ment");
  EXPECT_EQ(url->href_without_fragment(), "https://us%65r:p%40ss@example.com:8443/a/c%2F?x=1%202");
}

TEST(Parse, OpaquePathAndDefaultPort) {
  const auto mail = whatwg::parse("mailto:Me@Example.com");
  ASSERT_TRUE(mail);
  EXPECT_TRUE(mail->has_opaque_path());
  EXPECT_FALSE(mail->is_special());
  EXPECT_EQ(mail->path(), "Me@Example.com");
  EXPECT_TRUE(mail->path_segments().empty());

  const auto https = whatwg::parse("https://a.b:0443/");
  ASSERT_TRUE(https);
  EXPECT_EQ(https->port(), std::nullopt);
  EXPECT_EQ(https->href(), "https://a.b/");
  EXPECT_FALSE(whatwg::parse("https://a.b:65536/"));
  EXPECT_FALSE(whatwg::parse("https://a.b:" + std::string(1000, '9') + "/"));
  EXPECT_EQ(whatwg::parse("https://a.b:" + std::string(1000, '0') + "1/")->port(), 1);
}

TEST(Parse, Equality) {
  EXPECT_EQ(*whatwg::parse("HTTP://A.b:80"), *whatwg::parse("http://a.b/"));
  EXPECT_NE(*whatwg::parse("http://a.b/#x"), *whatwg::parse("http://a.b/"));
}

TEST(Parse, FailuresAreEmpty) {
  for (const char* input : {"", "   ", "no scheme", "https://", "http://a b/", "http://[::1/",
                            "http://a.b:x/", "http://user@/", "//a.b/"}) {
    EXPECT_FALSE(whatwg::parse(input)) << input;
  }
}

TEST(Parse, LongAndDeepInputs) {
  const std::string deep = "https://a.b/" + std::string(100000, '/') + "x";
  const auto url = whatwg::parse(deep);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path_segments().size(), 100001u);
  std::string dots = "https://a.b/";
  for (int i = 0; i < 20000; ++i) dots += "../";
  EXPECT_EQ(whatwg::parse(dots)->href(), "https://a.b/");
  EXPECT_TRUE(whatwg::parse("https://" + std::string(70000, 'a') + ".com/"));
}

}  // namespace
