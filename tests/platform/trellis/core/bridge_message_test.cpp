/*
 * Checks the text that passes between a page and the native side. Incoming messages go through
 * read_envelope, which yields either a call or one error, and plugin command names are then split
 * into plugin and command. Outgoing answers are built as JSON text, and the page script has its
 * placeholders filled in. The tests work on strings alone, without a web view.
 */
#include "bridge_message.h"

#include <gtest/gtest.h>

#include "page_scripts.h"

namespace trellis::gtk {
namespace {

using nlohmann::json;

TEST(BridgeMessage, ReadsOnlyCallsWithTheKeyACommandAndThePage) {
  const std::string key = "0123456789abcdefghij";
  const std::string page = "trellis://localhost/index.html";
  struct Case {
    json message;
    bool read;
    EnvelopeError error;
  };
  // The key is judged before the other fields: the row with key 5 also lacks a url, yet reports
  // WrongKey, as do an array and null, which can hold no key. Only with the right key does a
  // missing, empty or mistyped field count as Malformed. The first wrong key differs from the
  // right one in the case of its last letter.
  const std::vector<Case> cases = {
      {{{"cmd", "echo"}, {"args", {{"a", 1}}}, {"key", key}, {"url", page}}, true, {}},
      {{{"cmd", "echo"}, {"key", key}, {"url", page}}, true, {}},
      {{{"cmd", "echo"}, {"args", {}}, {"key", "0123456789abcdefghiJ"}, {"url", page}},
       false,
       EnvelopeError::WrongKey},
      {{{"cmd", "echo"}, {"key", key + "x"}, {"url", page}}, false, EnvelopeError::WrongKey},
      {{{"cmd", "echo"}, {"url", page}}, false, EnvelopeError::WrongKey},
      {{{"cmd", "echo"}, {"key", 5}}, false, EnvelopeError::WrongKey},
      {json::array({"echo", key}), false, EnvelopeError::WrongKey},
      {nullptr, false, EnvelopeError::WrongKey},
      {{{"key", key}, {"url", page}}, false, EnvelopeError::Malformed},
      {{{"cmd", ""}, {"key", key}, {"url", page}}, false, EnvelopeError::Malformed},
      {{{"cmd", 3}, {"key", key}, {"url", page}}, false, EnvelopeError::Malformed},
      {{{"cmd", "echo"}, {"key", key}}, false, EnvelopeError::Malformed},
      {{{"cmd", "echo"}, {"key", key}, {"url", "not an address"}}, false, EnvelopeError::Malformed},
      {{{"cmd", "echo"}, {"key", key}, {"url", 1}}, false, EnvelopeError::Malformed},
  };
  for (const auto& c : cases) {
    const auto reading = read_envelope(c.message.dump(), key);
    EXPECT_EQ(reading.call.has_value(), c.read) << c.message.dump();
    // The error has a meaning only when no call was read, so the rows that succeed leave it at its
    // default.
    if (!c.read) {
      EXPECT_EQ(reading.error, c.error) << c.message.dump();
    }
  }
  auto reading = read_envelope(json({{"cmd", "echo"}, {"key", key}, {"url", page}}).dump(), key);
  ASSERT_TRUE(reading.call);
  // Left-out arguments arrive as an empty object, not as null, so a command can look up fields
  // without a check.
  EXPECT_EQ(reading.call->args, json::object());
  EXPECT_EQ(reading.call->page.href(), page);
  // Text that is not JSON has no key to judge, so it is Unreadable rather than WrongKey. The last
  // one is well formed except for a byte that is not UTF-8.
  for (const char* text : {"", "{", "{\"cmd\":", "nul", "{\"key\":\"\xff\"}"}) {
    EXPECT_EQ(read_envelope(text, key).error, EnvelopeError::Unreadable) << text;
  }
}

// A JavaScript string may hold half of a surrogate pair, and JSON.stringify writes it as an escape
// that the JSON parser refuses. Without the replacement, one such character would lose the whole
// call.
TEST(BridgeMessage, LoneSurrogatesBecomeReplacementCharacters) {
  const std::string key = "k";
  const auto args_of = [&](const std::string& args) {
    const auto reading = read_envelope(
        R"({"cmd":"echo","key":"k","url":"https://a.example/","args":)" + args + "}", key);
    // A refused message shows up as the string "unread", so the last row can expect a refusal in
    // the same table.
    return reading.call ? reading.call->args : json("unread");
  };
  struct Case {
    const char* args;
    json read;
  };
  const std::vector<Case> cases = {
      {R"("a\ud83db")", "a\uFFFDb"},
      {R"("\ude00\ud83d")", "\uFFFD\uFFFD"},
      {R"("\ud83d")", "\uFFFD"},
      {R"("\ud83d\ud83d\ude00")", "\uFFFD\U0001F600"},
      {R"("\ud83d\u0041")", "\uFFFDA"},
      {R"("\ud83d\ude00")", "\U0001F600"},
      {R"("\\ud83d")", "\\ud83d"},
      {R"("\"\ud83d")", "\"\uFFFD"},
      {R"({"\udfff":["\ud800"]})", {{"\uFFFD", {"\uFFFD"}}}},
      {R"("\ud83d\u00")", "unread"},
  };
  for (const auto& c : cases) EXPECT_EQ(args_of(c.args), c.read) << c.args;
}

TEST(BridgeMessage, TakesArgumentsNestedAsDeepAsThePageSends) {
  const auto nested = [](int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
  };
  // The limit counts the levels of the arguments only; the envelope's own object adds one more
  // around them.
  const auto message = [&](int levels) {
    return R"({"cmd":"echo","key":"k","url":"https://a.example/","args":)" + nested(levels) + "}";
  };
  EXPECT_TRUE(read_envelope(message(kMaxArgsDepth), "k").call);
  EXPECT_EQ(read_envelope(message(kMaxArgsDepth + 1), "k").error, EnvelopeError::Unreadable);
  // Brackets inside strings are text.
  EXPECT_TRUE(read_envelope(R"({"cmd":"echo","key":"k","url":"https://a.example/","args":")" +
                                nested(500) + "\"}",
                            "k")
                  .call);
}

TEST(BridgeMessage, SplitsPluginCommands) {
  auto split = split_plugin_command("plugin:notification|notify");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->plugin, "notification");
  EXPECT_EQ(split->command, "notify");
  // The first bar separates the two parts, so later bars belong to the command.
  split = split_plugin_command("plugin:a|b|c");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->command, "b|c");
  // Both parts must be non-empty, and the prefix is matched with its case.
  for (const char* key :
       {"get_settings", "plugin:", "plugin:x", "plugin:|x", "plugin:x|", "Plugin:x|y"}) {
    EXPECT_FALSE(split_plugin_command(key)) << key;
  }
}

TEST(BridgeMessage, AnswersAreJsonValues) {
  // answer_value takes text that is already JSON and inserts it unquoted, whereas answer_error
  // takes plain text and quotes it.
  EXPECT_EQ(answer_value("[1,2]"), R"({"ok":true,"value":[1,2]})");
  EXPECT_EQ(answer_error("no \"way\"\n</script>"),
            R"({"ok":false,"error":"no \"way\"\n</script>"})");
  // A byte that is not UTF-8 must still give valid JSON, since an error text can hold arbitrary
  // bytes.
  EXPECT_TRUE(nlohmann::json::accept(answer_error("\xff")));
}

TEST(PageScripts, PlaceholdersBecomeStringLiterals) {
  const std::string script =
      R"(const k = "__TRELLIS_LAUNCH_KEY__"; const p = "__TRELLIS_PLATFORM__"; )"
      R"(if ("__TRELLIS_GLOBAL_API__" !== "true") {} k2 = "__TRELLIS_LAUNCH_KEY__";)";
  // The quotes around a placeholder are replaced with it, so the key brings its own quotes and
  // escapes: a"b\c becomes "a\"b\\c". Both uses of the key are filled in. The flag becomes the
  // string "true", not a boolean, because the script compares it with a string.
  EXPECT_EQ(prepare_page_script(script, "a\"b\\c<&>", true),
            R"(const k = "a\"b\\c<&>"; const p = "linux"; if ("true" !== "true") {} )"
            R"(k2 = "a\"b\\c<&>";)");
  EXPECT_EQ(
      prepare_page_script(script, "k", false).find("\"false\" !== \"true\"") != std::string::npos,
      true);
  EXPECT_EQ(prepare_page_script("plain();", "k", true), "plain();");
}

}  // namespace
}  // namespace trellis::gtk
