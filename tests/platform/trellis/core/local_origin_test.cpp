/*
 * Compares three predicates that decide whether a URL belongs to the program's own page, from
 * strictest to widest, and checks how relative references resolve to such URLs. Each row runs one
 * parsed URL through all three, so their differences show in one table.
 */
#include "trellis/local_origin.h"

#include <gtest/gtest.h>

#include "whatwg/url.h"

namespace {

TEST(LocalOrigin, ThreeViewsSideBySide) {
  struct Case {
    const char* url;
    bool page;      // is_local_page
    bool any_port;  // is_local_page_any_port
    bool any_form;  // is_local_page_any_form
  };
  const Case cases[] = {
      {"trellis://localhost/index.html?choose=1#f", true, true, true},
      {"trellis://LOCALHOST/", false, false, false},  // an opaque host keeps its case
      {"trellis://localhost:8080/index.html", false, true, true},
      {"http://trellis.localhost/index.html", false, false, true},
      {"https://trellis.localhost:8443/", false, false, true},
      {"ws://trellis.localhost/", false, false, false},
      {"trellis://trellis.localhost/", false, false, false},
      {"http://localhost/", false, false, false},
      {"trellis://other/", false, false, false},
      {"trellis:localhost", false, false, false},
      {"trellisx://localhost/", false, false, false},
  };
  for (const Case& c : cases) {
    const auto url = whatwg::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(trellis::is_local_page(*url), c.page) << c.url;
    EXPECT_EQ(trellis::is_local_page_any_port(*url), c.any_port) << c.url;
    EXPECT_EQ(trellis::is_local_page_any_form(*url), c.any_form) << c.url;
  }
}

TEST(LocalOrigin, LocalUrlResolvesAgainstTheLocalRoot) {
  EXPECT_EQ(trellis::local_url("index.html?choose=1")->href(),
            "trellis://localhost/index.html?choose=1");
  // Dot segments are resolved before the result is written out, so /deep/../page becomes /page.
  EXPECT_EQ(trellis::local_url("/deep/../page")->href(), "trellis://localhost/page");
  EXPECT_EQ(trellis::local_url("")->href(), "trellis://localhost/");
}

}  // namespace
