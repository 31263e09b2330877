#include <gtest/gtest.h>

#include "whatwg/url.h"

namespace {

whatwg::Url must_parse(const char* text) {
  auto url = whatwg::parse(text);
  if (!url) ADD_FAILURE() << "does not parse: " << text;
  return url.value_or(*whatwg::parse("invalid:"));
}

struct SameOriginCase {
  const char* a;
  const char* b;
  bool same;
};

class SameOrigin : public ::testing::TestWithParam<SameOriginCase> {};

TEST_P(SameOrigin, ComparesSchemeHostAndPort) {
  const auto& c = GetParam();
  EXPECT_EQ(whatwg::same_origin(must_parse(c.a), must_parse(c.b)), c.same) << c.a << " vs " << c.b;
  EXPECT_EQ(whatwg::same_origin(must_parse(c.b), must_parse(c.a)), c.same) << c.b << " vs " << c.a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameOrigin,
    ::testing::Values(SameOriginCase{"https://localhost/a?x=1", "https://localhost:443/b#c", true},
                      SameOriginCase{"http://localhost:8080/", "http://localhost:8081/", false},
                      SameOriginCase{"http://127.0.0.1/", "https://127.0.0.1/", false},
                      SameOriginCase{"http://127.1:80/", "http://127.0.0.1/", true},
                      SameOriginCase{"http://[0:0:0:0:0:0:0:1]/", "http://[::1]:80/", true},
                      SameOriginCase{"http://localhost/", "http://127.0.0.1/", false},
                      SameOriginCase{"https://B\xC3\xBC"
                                     "cher.DE/",
                                     "https://xn--bcher-kva.de/", true},
                      SameOriginCase{"ws://a.b/", "http://a.b/", false},
                      SameOriginCase{"wss://a.b:443/", "wss://a.b/", true},
                      SameOriginCase{"ftp://a.b:21/", "ftp://a.b/", true},
                      SameOriginCase{"https://user:pw@a.b/", "https://a.b/", true},
                      SameOriginCase{"blob:https://a.b/x", "https://a.b/", true},
                      SameOriginCase{"blob:https://a.b:8443/x", "https://a.b/", false},
                      // Opaque origins: equal to nothing, not even the same URL's origin.
                      SameOriginCase{"file:///tmp/x", "file:///tmp/x", false},
                      SameOriginCase{"blob:data:text/plain,x", "blob:data:text/plain,x", false},
                      SameOriginCase{"blob:ftp://a.b/x", "ftp://a.b/x", false},
                      SameOriginCase{"trellis://localhost/", "trellis://localhost/", false},
                      SameOriginCase{"data:text/html,hi", "data:text/html,hi", false},
                      SameOriginCase{"about:blank", "about:blank", false}));

struct OriginCase {
  const char* url;
  const char* serialized;
};

class OriginSerialize : public ::testing::TestWithParam<OriginCase> {};

TEST_P(OriginSerialize, WritesSchemeHostAndNonDefaultPort) {
  EXPECT_EQ(must_parse(GetParam().url).origin().serialize(), GetParam().serialized);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OriginSerialize,
    ::testing::Values(OriginCase{"https://localhost:443/x?y#z", "https://localhost"},
                      OriginCase{"http://localhost:8080/", "http://localhost:8080"},
                      OriginCase{"http://[::1]:3000/", "http://[::1]:3000"},
                      OriginCase{"blob:https://a.b/x", "https://a.b"},
                      OriginCase{"blob:data:text/plain,x", "null"},
                      OriginCase{"blob:not a url", "null"}, OriginCase{"file:///x", "null"},
                      OriginCase{"quenlodar://open/x", "null"}));

TEST(Origin, TupleFields) {
  const whatwg::Origin origin = must_parse("https://a.b:8443/p").origin();
  EXPECT_FALSE(origin.opaque);
  EXPECT_EQ(origin.scheme, "https");
  EXPECT_EQ(origin.host.kind, whatwg::HostKind::Domain);
  EXPECT_EQ(origin.host.domain_or_opaque, "a.b");
  EXPECT_EQ(origin.port, 8443);
}

TEST(Origin, OpaqueOriginIsNotSameAsItself) {
  const whatwg::Origin origin = must_parse("file:///x").origin();
  EXPECT_TRUE(origin.opaque);
  EXPECT_FALSE(whatwg::same_origin(origin, origin));
}

TEST(Origin, ExplicitDefaultPortEqualsNone) {
  whatwg::Origin with_port = must_parse("https://a.b/").origin();
  const whatwg::Origin without_port = with_port;
  with_port.port = 443;
  EXPECT_TRUE(whatwg::same_origin(with_port, without_port));
  with_port.port = 444;
  EXPECT_FALSE(whatwg::same_origin(with_port, without_port));
}

TEST(DefaultPort, SpecialSchemesOnly) {
  EXPECT_EQ(whatwg::default_port("http"), 80);
  EXPECT_EQ(whatwg::default_port("https"), 443);
  EXPECT_EQ(whatwg::default_port("ws"), 80);
  EXPECT_EQ(whatwg::default_port("wss"), 443);
  EXPECT_EQ(whatwg::default_port("ftp"), 21);
  EXPECT_EQ(whatwg::default_port("file"), std::nullopt);
  EXPECT_EQ(whatwg::default_port("HTTP"), std::nullopt);
  EXPECT_EQ(whatwg::default_port("trellis"), std::nullopt);
}

}  // namespace
