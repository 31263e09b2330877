#include <gtest/gtest.h>

#include "whatwg/url.h"

namespace {

struct JoinCase {
  const char* base;
  const char* relative;
  const char* expected;  // nullptr: the join fails
};

class Join : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Join, ResolvesAgainstBase) {
  const auto& c = GetParam();
  const auto base = whatwg::parse(c.base);
  ASSERT_TRUE(base) << c.base;
  const auto joined = whatwg::join(*base, c.relative);
  if (c.expected == nullptr) {
    EXPECT_FALSE(joined) << c.relative << " gave " << joined->href();
  } else {
    ASSERT_TRUE(joined) << c.relative << " against " << c.base;
    EXPECT_EQ(joined->href(), c.expected) << c.relative << " against " << c.base;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Join,
    ::testing::Values(JoinCase{"trellis://localhost/", "index.html?choose=1",
                               "trellis://localhost/index.html?choose=1"},
                      JoinCase{"https://app.quenlodar.io", "/auth/desktop",
                               "https://app.quenlodar.io/auth/desktop"},
                      JoinCase{"https://server.example:8443/base/app/?q#f", "/auth/desktop",
                               "https://server.example:8443/auth/desktop"},
                      JoinCase{"http://127.0.0.1:8080/", "/chat/room/5",
                               "http://127.0.0.1:8080/chat/room/5"},
                      JoinCase{"http://127.0.0.1:8080/", "chat/room/5?x=%2F&y#z",
                               "http://127.0.0.1:8080/chat/room/5?x=%2F&y#z"},
                      JoinCase{"https://a.b/c/d?q#f", "?x", "https://a.b/c/d?x"},
                      JoinCase{"https://a.b/c/d?q#f", "#g", "https://a.b/c/d?q#g"},
                      JoinCase{"https://a.b/c/d?q#f", "", "https://a.b/c/d?q"},
                      JoinCase{"https://a.b/c/d/e", "../../x/./y", "https://a.b/x/y"},
                      JoinCase{"https://a.b/c", "../../../..", "https://a.b/"},
                      JoinCase{"https://a.b/c", "//other.example/p", "https://other.example/p"},
                      JoinCase{"https://a.b/c", "\\\\other.example\\p", "https://other.example/p"},
                      JoinCase{"https://a.b/c", "http://x.y", "http://x.y/"},
                      JoinCase{"https://a.b/c", "mailto:me@a.b", "mailto:me@a.b"},
                      JoinCase{"quenlodar://open/chat/1", "2", "quenlodar://open/chat/2"},
                      JoinCase{"file:///C:/dir/file", "/other", "file:///C:/other"},
                      JoinCase{"data:text/plain,x", "#top", "data:text/plain,x#top"},
                      JoinCase{"data:text/plain,x", "page", nullptr},
                      JoinCase{"https://a.b/", "https://", nullptr},
                      JoinCase{"https://a.b/", "http://[::1", nullptr}));

}  // namespace
