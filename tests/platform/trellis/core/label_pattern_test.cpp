/*
 * Checks a wildcard matcher against a table of pattern, label and expected result, where * stands
 * for zero or more characters and ? for exactly one.
 */
#include <gtest/gtest.h>

#include "trellis/authority.h"

namespace {

struct Case {
  const char* pattern;
  const char* label;
  bool matches;
};

TEST(LabelPattern, MatchesWholeLabels) {
  // For a*b*c on abcbc the second star has to take "cb"; a matcher that settled for the first c
  // would be left with "bc" and refuse.
  const Case cases[] = {
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "mai", false},
      {"main", "Main", false},
      {"main", "", false},
      {"", "", true},
      {"*", "", true},
      {"*", "anything", true},
      {"main*", "main", true},
      {"main*", "main-2", true},
      {"*-view", "web-view", true},
      {"*-view", "web-views", false},
      {"?ain", "main", true},
      {"?ain", "ain", false},
      {"m?in", "main", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "abcbc", true},
      {"a*b*c", "aXbY", false},
      {"*a*a*", "banana", true},
      {"**", "x", true},
      {"*?", "", false},
      {"a*", "ba", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trellis::LabelPattern(c.pattern).matches(c.label), c.matches)
        << c.pattern << " ~ " << c.label;
  }
}

}  // namespace
