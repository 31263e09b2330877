/*
 * Checks how quenlodar links become a path with query, how that path is joined to the server's
 * address, and how a JSON list of links is read. path_of parses texts and hands them to
 * deep_link_path; the first join test passes its result on to in_app_target, so a link goes
 * through both steps in one chain. The payload tests stand apart and cover the reader alone. Link
 * tables compare whole strings, so a changed slash, escape or query fails the case.
 */
#include "lib/deep_link_path.h"

#include <gtest/gtest.h>

#include "url_test_helpers.h"

namespace quenlodar {
namespace {

using testing::url;

// Keeps the order of the texts, because the first quenlodar link in the list decides the answer.
std::optional<std::string> path_of(std::initializer_list<const char*> texts) {
  std::vector<whatwg::Url> links;
  for (const char* text : texts) links.push_back(url(text));
  return deep_link_path(links);
}

TEST(DeepLinkPath, SingleLinks) {
  // The host becomes the first path segment, without user, password or port, and a fragment is
  // dropped. One trailing slash goes, also in front of a query: a/b// gives /a/b/ and a/b/?x=1
  // gives /a/b?x=1. Letter case and percent escapes stay as written.
  const std::pair<const char*, const char*> cases[] = {
      {"quenlodar://chat/room/5?x=1", "/chat/room/5?x=1"},
      {"quenlodar://settings/", "/settings"},
      {"quenlodar://settings", "/settings"},
      {"quenlodar://", "/"},
      {"quenlodar:///inbox", "/inbox"},
      {"quenlodar:inbox", "/inbox"},
      {"quenlodar://a/b#top", "/a/b"},
      {"quenlodar://a/b//", "/a/b/"},
      {"quenlodar://a//b", "/a/b"},
      {"quenlodar://a/b?", "/a/b?"},
      {"quenlodar://a/b/?x=1", "/a/b?x=1"},
      {"quenlodar://a:8080/b", "/a/b"},
      {"quenlodar://user:pw@a/b", "/a/b"},
      {"QUENLODAR://a/b", "/a/b"},
      {"quenlodar://Chat/x%20y?q=%41", "/Chat/x%20y?q=%41"},
      {"quenlodar:////x", "/x"},
      {"quenlodar:?q", "/?q"},
      {"quenlodar:", "/"},
  };
  for (const auto& [link, expected] : cases) {
    EXPECT_EQ(path_of({link}), expected) << link;
  }
}

TEST(DeepLinkPath, Lists) {
  // Links of other schemes are skipped, not treated as errors; a list with no quenlodar link, the
  // empty one included, gives nullopt.
  EXPECT_EQ(path_of({"https://a.example/", "quenlodar://a"}), "/a");
  EXPECT_EQ(path_of({"quenlodar://first", "quenlodar://second"}), "/first");
  EXPECT_EQ(path_of({"https://a.example/", "mailto:x@y"}), std::nullopt);
  EXPECT_EQ(path_of({}), std::nullopt);
}

// Links that try to leave the server through the join: a backslash counts as a slash on a web
// address, and the link parser drops tabs and newlines. Each gives a page of the server or nothing.
TEST(InAppTarget, StaysOnTheServerOrIsDropped) {
  // An encoded backslash, %5C, stays an ordinary path character and keeps the server's host.
  // Parent steps, written as dots or as %2e%2e, stop at the root, so evil.example ends up as a
  // path segment.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"quenlodar://chat/room/5?x=1", "https://app.x.y/chat/room/5?x=1"},
      {"quenlodar:///\\evil.example/p", std::nullopt},
      {"quenlodar:/\\evil.example/p", std::nullopt},
      {"quenlodar:\\evil.example/p", std::nullopt},
      {"quenlodar:\\\\evil.example/p", std::nullopt},
      {"quenlodar:///\t\\evil.example/p", std::nullopt},
      {"quenlodar:/\n\\evil.example/p", std::nullopt},
      {"quenlodar:\\\tevil.example:8443/p", std::nullopt},
      {"quenlodar:///%5Cevil.example/p", "https://app.x.y/%5Cevil.example/p"},
      {"quenlodar:///%5C%5Cevil.example/p", "https://app.x.y/%5C%5Cevil.example/p"},
      {"quenlodar://a/../../evil.example/p", "https://app.x.y/a/evil.example/p"},
      {"quenlodar:..\\evil.example/p", "https://app.x.y/evil.example/p"},
      {"quenlodar:///%2e%2e/%2e%2e/evil.example", "https://app.x.y/evil.example"},
      {"quenlodar:%2e%2e\\evil.example/p", "https://app.x.y/evil.example/p"},
  };
  const whatwg::Url server = url("https://app.x.y/");
  for (const auto& [link, expected] : cases) {
    const auto path = path_of({link});
    // A missing path would also end in nullopt, so this makes sure that a dropped link was dropped
    // by the join.
    ASSERT_TRUE(path.has_value()) << link;
    const auto target = in_app_target(server, *path);
    EXPECT_EQ(target ? std::optional(target->href()) : std::nullopt, expected)
        << link << " gives the path " << *path;
  }
}

TEST(InAppTarget, KeepsTheServerOriginOfALoopbackServer) {
  const whatwg::Url server = url("http://127.0.0.1:8080/");
  EXPECT_EQ(in_app_target(server, "/inbox?x=1")->href(), "http://127.0.0.1:8080/inbox?x=1");
  EXPECT_EQ(in_app_target(server, "/\\127.0.0.1:9090/p"), std::nullopt);
  EXPECT_EQ(in_app_target(server, "/\\localhost:8080/p"), std::nullopt);
}

TEST(DeepLinkPayload, Accepted) {
  // Whitespace around the list and its items is allowed, and links of other schemes are kept here;
  // deep_link_path is what passes over them.
  const auto links = read_deep_link_payload(" \n[\"quenlodar://a\" , \"https://b.example/\"]\t ");
  ASSERT_TRUE(links.has_value());
  ASSERT_EQ(links->size(), 2u);
  EXPECT_EQ((*links)[0].href(), "quenlodar://a");
  EXPECT_EQ((*links)[1].href(), "https://b.example/");
  // An empty list is a valid payload without links, unlike the nullopt of a refused one.
  EXPECT_EQ(read_deep_link_payload("[]").value().size(), 0u);
  EXPECT_EQ(read_deep_link_payload(R"(["quenlodar:\/\/a"])").value().at(0).href(), "quenlodar://a");
}

// One bad entry refuses the whole list; the good links beside it are not returned.
TEST(DeepLinkPayload, Refused) {
  using namespace std::string_literals;
  // The s suffix keeps the zero byte inside its payload. Without it the text would end at the
  // bracket and be a valid list.
  for (const std::string& payload :
       {""s, "   "s, "\"quenlodar://a\""s, "{}"s, "null"s, R"(["quenlodar://a", "not a url"])"s,
        R"(["quenlodar://a", 1])"s, R"(["quenlodar://a", null])"s, R"([["quenlodar://a"]])"s,
        R"(["quenlodar://a"] x)"s, R"(["quenlodar://a"][])"s, R"(["quenlodar://a",])"s,
        "[\"quenlodar://a\"]\0"s, "\xEF\xBB\xBF[\"quenlodar://a\"]"s, "[\"quenlodar://\xff\"]"s,
        R"([{"a":"quenlodar://a"}])"s, "[\"quenlodar://a\""s}) {
    EXPECT_EQ(read_deep_link_payload(payload), std::nullopt) << payload;
  }
}

}  // namespace
}  // namespace quenlodar
