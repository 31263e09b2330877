// URL patterns beyond the conformance data: failures reported instead of thrown, the limits of
// std::regex, very long inputs, the shape of a match, and the constructor string split into
// components.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "whatwg/url.h"
#include "whatwg/url_pattern.h"

namespace {

using whatwg::UrlPattern;
using whatwg::UrlPatternInit;

UrlPatternInit pathname(std::string value) {
  UrlPatternInit init;
  init.pathname = std::move(value);
  return init;
}

struct InvalidCase {
  const char* pathname;
  const char* error;  // a part of the failure's message
};

// What JavaScript refuses under the "v" flag, and what std::regex cannot run, fails to compile
// with a message; nothing throws.
TEST(UrlPatternCompile, ReportsInvalidAndUnsupportedRegularExpressions) {
  const InvalidCase cases[] = {
      {"/(\\m)", "invalid escape \\m"},
      {"/(a{)", "lone \"{\""},
      {"/(a])", "lone \"]\""},
      {"/([{])", "must be escaped in a class"},
      {"/(a**)", "nothing to repeat"},
      {"/((?=a)+)", "nothing to repeat"},
      {"/(\\2)", "group that does not exist"},
      {"/((?<=a)b)", "lookbehind is not supported"},
      {"/((?<n>a))", "named groups are not supported"},
      {"/(\\p{L})", "Unicode property escapes are not supported"},
      {"/(\\u{1F6B2})", "non-ASCII"},
      {"/([a-z--q])", "class subtraction is not supported"},
      {"/:a/:a", "duplicate group name \"a\""},
      {"/{a", "not closed"},
      {"/(caf\xC3\xA9)", "invalid pattern syntax"},
  };
  for (const InvalidCase& test : cases) {
    const auto compiled = UrlPattern::compile(pathname(test.pathname));
    ASSERT_FALSE(compiled) << test.pathname;
    EXPECT_NE(compiled.error().find("pathname"), std::string::npos) << compiled.error();
    EXPECT_NE(compiled.error().find(test.error), std::string::npos)
        << test.pathname << ": " << compiled.error();
  }
}

struct MatchCase {
  const char* pattern;  // a pathname pattern
  const char* path;
  bool matches;
};

// Regular-expression forms whose meaning std::regex does not share with JavaScript, translated.
TEST(UrlPatternMatch, GivesJavaScriptMeaningsToRegexpForms) {
  const MatchCase cases[] = {
      {"/([])", "/a", false},       // an empty class matches nothing
      {"/([^]+)", "/a/b", true},    // a negated empty class matches anything
      {"/(\\x41)", "/A", true},     // hex escapes
      {"/(\\u0041)", "/A", true},   // four-digit Unicode escapes
      {"/(\\u{41})", "/A", true},   // code point escapes
      {"/([\\b])", "/b", false},    // \b in a class is a backspace
      {"/(a)(\\1)", "/aa", true},   // back-references
      {"/(a)(\\1)", "/ab", false},  //
      {"/(\\d{2,3})", "/123", true}, {"/(\\d{2,3})", "/1234", false},
  };
  for (const MatchCase& test : cases) {
    const auto compiled = UrlPattern::compile(pathname(test.pattern));
    ASSERT_TRUE(compiled) << test.pattern << ": " << compiled.error();
    EXPECT_EQ(compiled->test(pathname(test.path)), test.matches)
        << test.pattern << " " << test.path;
  }
}

// Matching must not take stack in proportion to the input (std::regex's default executor overflows
// at some 50,000 characters): a page may have a URL of megabytes.
TEST(UrlPatternMatch, CopesWithVeryLongComponents) {
  const std::string segment(100'000, 'a');
  const auto url = whatwg::parse("https://app.example.com/" + segment + "/" + segment + "?" +
                                 segment + "#" + segment);
  ASSERT_TRUE(url);
  const char* patterns[] = {"https://app.example.com/*", "https://*.example.com/:first/:rest+"};
  for (const char* text : patterns) {
    const auto compiled = UrlPattern::compile(text);
    ASSERT_TRUE(compiled) << text << ": " << compiled.error();
    EXPECT_TRUE(compiled->test(*url)) << text;
  }
  const auto exact = UrlPattern::compile("https://app.example.com/a");
  EXPECT_FALSE(exact->test(*url));
}

TEST(UrlPatternMatch, ReturnsEachComponentsInputAndGroupsInPatternOrder) {
  const auto compiled = UrlPattern::compile("https://:sub.example.com/:first/*{/:last}?");
  ASSERT_TRUE(compiled) << compiled.error();
  const auto result = compiled->exec("https://www.example.com/a/b/c");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->protocol.input, "https");
  EXPECT_TRUE(result->protocol.groups.empty());
  EXPECT_EQ(result->hostname.input, "www.example.com");
  using Groups = std::vector<std::pair<std::string, std::optional<std::string>>>;
  EXPECT_EQ(result->hostname.groups, (Groups{{"sub", "www"}}));
  EXPECT_EQ(result->pathname.input, "/a/b/c");
  EXPECT_EQ(result->pathname.groups,
            (Groups{{"first", "a"}, {"0", "b/c"}, {"last", std::nullopt}}));
  // Components the constructor string leaves out match anything, as one wildcard group.
  EXPECT_EQ(result->search.groups, (Groups{{"0", ""}}));
  EXPECT_EQ(result->port.input, "");
  EXPECT_TRUE(result->port.groups.empty());
}

TEST(UrlPatternMatch, IgnoreCaseAppliesToPathSearchAndHashOnly) {
  UrlPatternInit init;
  init.protocol = "https";
  init.username = "me";
  init.pathname = "/Docs";
  init.search = "q=A";
  const auto exact = UrlPattern::compile(init);
  const auto ignoring = UrlPattern::compile(init, {.ignore_case = true});
  ASSERT_TRUE(exact && ignoring);
  EXPECT_FALSE(exact->test("https://me@h/docs?q=a"));
  EXPECT_TRUE(ignoring->test("https://me@h/docs?q=a"));
  EXPECT_FALSE(ignoring->test("https://ME@h/docs?q=a"));
}

TEST(UrlPatternMatch, InputsThatAreNoUrlMatchNothing) {
  const auto anything = UrlPattern::compile(UrlPatternInit{});
  ASSERT_TRUE(anything);
  EXPECT_TRUE(anything->test("https://example.com/"));
  EXPECT_FALSE(anything->test("not a url"));
  EXPECT_FALSE(anything->test("x", "also not a url"));
  UrlPatternInit bad_port;
  bad_port.port = "http";
  EXPECT_FALSE(anything->test(bad_port));
  UrlPatternInit bad_base;
  bad_base.base_url = "//";
  EXPECT_FALSE(anything->test(bad_base));
}

struct SplitCase {
  const char* text;
  UrlPatternInit expected;
};

// The split that the command grants complete before compiling.
TEST(UrlPatternConstructorString, SplitsIntoTheComponentsItGives) {
  const SplitCase cases[] = {
      {"https://app.example.com", {"https", {}, {}, "app.example.com", "", {}, {}, {}, {}}},
      {"https://*.example.com:8443", {"https", {}, {}, "*.example.com", "8443", {}, {}, {}, {}}},
      {"https://h/p/*\\?q#f", {"https", {}, {}, "h", "", "/p/*", "q", "f", {}}},
      // "?" after a group is its modifier, and "#" straight after the path leaves an empty search.
      {"https://h/p/*?q#f", {"https", {}, {}, "h", "", "/p/*?q", "", "f", {}}},
      {"https://h?q", {"https", {}, {}, "h", "", "/", "q", {}, {}}},
      {"foo://h#f", {"foo", {}, {}, "h", "", "", "", "f", {}}},
      {"https://u\\:p@h", {"https", "u", "p", "h", "", {}, {}, {}, {}}},
      {"https://u:p@h", {"https", "u:p", {}, "h", "", {}, {}, {}, {}}},
      {"data\\:text", {"data", {}, {}, "", "", "text", {}, {}, {}}},
      {"/relative/*", {{}, {}, {}, {}, {}, "/relative/*", {}, {}, {}}},
  };
  for (const SplitCase& test : cases) {
    const auto init = UrlPattern::parse_constructor_string(test.text);
    ASSERT_TRUE(init) << test.text << ": " << init.error();
    const UrlPatternInit& want = test.expected;
    EXPECT_EQ(init->protocol, want.protocol) << test.text;
    EXPECT_EQ(init->username, want.username) << test.text;
    EXPECT_EQ(init->password, want.password) << test.text;
    EXPECT_EQ(init->hostname, want.hostname) << test.text;
    EXPECT_EQ(init->port, want.port) << test.text;
    EXPECT_EQ(init->pathname, want.pathname) << test.text;
    EXPECT_EQ(init->search, want.search) << test.text;
    EXPECT_EQ(init->hash, want.hash) << test.text;
  }
  EXPECT_FALSE(UrlPattern::parse_constructor_string("(caf\xC3\xA9)://h"));
  EXPECT_FALSE(UrlPattern::compile("/relative/*"));
}

}  // namespace
