/*
 * Checks a semantic version parser by round trip, by its separate parts and by a list of texts it
 * must refuse whole.
 */
#include <gtest/gtest.h>

#include "trellis/context.h"

namespace {

TEST(SemVer, ParsesTheCoreAndPrintsItBack) {
  auto version = trellis::SemVer::parse("0.1.0");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 0u);
  EXPECT_EQ(version->minor, 1u);
  EXPECT_EQ(version->patch, 0u);
  EXPECT_EQ(version->pre, "");
  EXPECT_EQ(version->build, "");
  EXPECT_EQ(version->to_string(), "0.1.0");
}

TEST(SemVer, KeepsPreReleaseAndBuildParts) {
  // The largest core number here is 2^64 - 1. The build part 007 may keep its leading zeros, and
  // so may 0A, because it is not purely numeric.
  for (const char* text : {"1.2.3-alpha.1", "1.2.3+build.007", "10.20.30-rc-1.x+exp.sha.5114f85",
                           "18446744073709551615.0.0", "1.0.0-0A.is.legal"}) {
    auto version = trellis::SemVer::parse(text);
    ASSERT_TRUE(version) << text;
    EXPECT_EQ(version->to_string(), text);
  }
  auto version = trellis::SemVer::parse("1.2.3-beta.2+linux");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->pre, "beta.2");
  EXPECT_EQ(version->build, "linux");
}

TEST(SemVer, RefusesWhatIsNotASemanticVersion) {
  // One more than that limit must be refused rather than wrap to 0, and the numeric pre-release 01
  // is refused for its leading zero.
  for (const char* text :
       {"",          "1",         "1.2",    "1.2.3.4", "01.2.3",     "1.02.3",
        "1.2.03",    "v1.2.3",    "1.2.3-", "1.2.3+",  "1.2.3-a..b", "1.2.3-01",
        "1.2.3-a_b", "1.2.3+a+b", " 1.2.3", "1.2.3 ",  "1.-2.3",     "18446744073709551616.0.0",
        "1..3",      "a.b.c"}) {
    EXPECT_FALSE(trellis::SemVer::parse(text)) << '"' << text << '"';
  }
}

}  // namespace
