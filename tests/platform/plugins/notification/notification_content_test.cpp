/*
 * Checks, on fixed JSON values, how notification arguments are read and how their parts are
 * prepared for display. The read functions return a result that tests true on success and
 * otherwise carries an error, so a test asserts it before using value(). The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include "notification_content.h"

namespace {

using nlohmann::json;
using namespace trellis::notification;

// The same four fields are accepted at the top level or inside an "options" object, and both forms
// must give equal content.
TEST(ReadContent, TakesTheOptionsDirectlyOrWrapped) {
  for (const json& args :
       {json({{"title", "T"}, {"body", "B"}, {"tag", "g"}, {"icon", "/i.png"}}),
        json({{"options", {{"title", "T"}, {"body", "B"}, {"tag", "g"}, {"icon", "/i.png"}}}})}) {
    auto content = read_content(args);
    ASSERT_TRUE(content) << args;
    EXPECT_EQ(content.value().title, "T");
    EXPECT_EQ(content.value().body, "B");
    EXPECT_EQ(content.value().tag, "g");
    EXPECT_EQ(content.value().icon, "/i.png");
  }
  // An empty title is still a title, while a null one is refused in the next test. A null body
  // counts as absent and reads as "".
  auto bare = read_content({{"title", ""}, {"body", nullptr}});
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare.value().body, "");
  EXPECT_EQ(bare.value().tag, "");
}

TEST(ReadContent, RefusesWhatIsNotANotification) {
  // Each message is compared whole, so a change of wording must be made here too. The fifth case
  // puts the missing title inside "options", which shows that the wrapped form is checked like the
  // direct one.
  const std::pair<json, const char*> cases[] = {
      {json("text"), "A notification is described by an object."},
      {json::array(), "A notification is described by an object."},
      {json::object(), "A notification needs a title."},
      {{{"title", nullptr}}, "A notification needs a title."},
      {{{"options", {{"body", "b"}}}}, "A notification needs a title."},
      {{{"title", "t"}, {"body", 3}}, "A notification's body must be text."},
      {{{"title", "t"}, {"icon", true}}, "A notification's icon must be text."},
      {{{"title", "t"}, {"tag", json::object()}}, "A notification's tag must be text."},
  };
  for (const auto& [args, text] : cases) {
    auto content = read_content(args);
    ASSERT_FALSE(content) << args;
    EXPECT_EQ(content.error().message, text) << args;
  }
}

// An absolute path, a file URI in either letter case and a plain icon name come back unchanged.
// Other schemes, a relative path and a name with a space become "", the same answer as for no
// icon.
TEST(DesktopIcon, KeepsPathsUrisAndNamesAndDropsWebAddresses) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/share/icons/x.png", "/usr/share/icons/x.png"},
      {"file:///tmp/x.png", "file:///tmp/x.png"},
      {"FILE:///tmp/x.png", "FILE:///tmp/x.png"},
      {"mail-unread", "mail-unread"},
      {"org.gnome.Foo_2+x", "org.gnome.Foo_2+x"},
      {"https://app.quenlodar.io/icon.png", ""},
      {"http://127.0.0.1/icon.png", ""},
      {"data:image/png;base64,AAAA", ""},
      {"trellis://localhost/logo.png", ""},
      {"icons/relative.png", ""},
      {"two words", ""},
      {"", ""},
  };
  for (const auto& [icon, expected] : cases) EXPECT_EQ(desktop_icon(icon), expected) << icon;
}

TEST(EscapeMarkup, EscapesEveryMarkupCharacter) {
  EXPECT_EQ(escape_markup("<b>Tom & \"Jerry\"'s</b>"),
            "&lt;b&gt;Tom &amp; &quot;Jerry&quot;&apos;s&lt;/b&gt;");
  // Bytes outside ASCII are not markup and pass through as they are.
  EXPECT_EQ(escape_markup("plain é"), "plain é");
}

TEST(ReadBatch, ReadsEveryNotificationOrNamesTheBadOne) {
  auto batch = read_batch({{"notifications", {{{"title", "a"}}, {{"title", "b"}}}}});
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch.value().size(), 2u);
  EXPECT_EQ(batch.value()[1].title, "b");
  // An empty list is a valid batch of nothing, but a missing or non-list "notifications" is an
  // error, as the last two checks show.
  EXPECT_TRUE(read_batch({{"notifications", json::array()}}).value().empty());

  // The message counts from 1, so the bad entry at index 1 is named "Notification 2". One bad
  // entry fails the whole batch.
  EXPECT_EQ(read_batch({{"notifications", {{{"title", "a"}}, json(7)}}}).error().message,
            "Notification 2 of the batch: A notification is described by an object.");
  EXPECT_FALSE(read_batch(json::object()));
  EXPECT_FALSE(read_batch({{"notifications", "a"}}));
}

TEST(ReadIds, ReadsNumbersAndObjectsOrMeansAll) {
  auto ids = read_ids({{"notifications", {1, {{"id", 4294967295u}}, 0}}});
  ASSERT_TRUE(ids);
  // Two layers are tested: the outer result says whether the input was readable, the inner
  // optional whether it named any ids at all.
  ASSERT_TRUE(ids.value());
  EXPECT_EQ(*ids.value(), (std::vector<std::uint32_t>{1, 4294967295u, 0}));

  // A missing or null list succeeds with an empty optional, which stands for every notification.
  // It must stay distinct from a list of ids.
  for (const json& all : {json::object(), json(nullptr), json({{"notifications", nullptr}})}) {
    auto every = read_ids(all);
    ASSERT_TRUE(every) << all;
    EXPECT_FALSE(every.value()) << all;
  }
  // Ids must fit 32 unsigned bits: 4294967295 is the largest and passes above, 4294967296 is one
  // too many. Negative, fractional and text ids fail, as does an object without "id".
  for (const json& bad :
       {json({{"notifications", {-1}}}), json({{"notifications", {4294967296}}}),
        json({{"notifications", {1.5}}}), json({{"notifications", {"1"}}}),
        json({{"notifications", {{{"tag", "x"}}}}}), json({{"notifications", 3}}), json("x")}) {
    EXPECT_FALSE(read_ids(bad)) << bad;
  }
}

TEST(ActiveEntry, NamesTheTagOnlyWhenThereIsOne) {
  // An empty tag leaves its key out, while an empty body is kept as "".
  EXPECT_EQ(active_entry(3, {"T", "B", "", ""}), json({{"id", 3}, {"title", "T"}, {"body", "B"}}));
  EXPECT_EQ(active_entry(4, {"T", "", "", "g"}),
            json({{"id", 4}, {"title", "T"}, {"body", ""}, {"tag", "g"}}));
}

}  // namespace
