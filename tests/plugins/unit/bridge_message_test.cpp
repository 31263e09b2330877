#include "bridge_message.h"

#include <gtest/gtest.h>

#include "page_scripts.h"

namespace trellis::gtk {
namespace {

using nlohmann::json;

TEST(BridgeMessage, ReadsOnlyCallsWithTheKeyAndACommand) {
  const std::string key = "0123456789abcdefghij";
  struct Case {
    json message;
    bool read;
    EnvelopeError error;
  };
  const std::vector<Case> cases = {
      {{{"cmd", "echo"}, {"args", {{"a", 1}}}, {"key", key}}, true, {}},
      {{{"cmd", "echo"}, {"key", key}}, true, {}},
      {{{"cmd", "echo"}, {"args", {}}, {"key", "0123456789abcdefghiJ"}},
       false,
       EnvelopeError::WrongKey},
      {{{"cmd", "echo"}, {"key", key + "x"}}, false, EnvelopeError::WrongKey},
      {{{"cmd", "echo"}}, false, EnvelopeError::WrongKey},
      {{{"cmd", "echo"}, {"key", 5}}, false, EnvelopeError::WrongKey},
      {json::array({"echo", key}), false, EnvelopeError::WrongKey},
      {nullptr, false, EnvelopeError::WrongKey},
      {{{"key", key}}, false, EnvelopeError::Malformed},
      {{{"cmd", ""}, {"key", key}}, false, EnvelopeError::Malformed},
      {{{"cmd", 3}, {"key", key}}, false, EnvelopeError::Malformed},
  };
  for (const auto& c : cases) {
    const auto reading = read_envelope(c.message, key);
    EXPECT_EQ(reading.call.has_value(), c.read) << c.message.dump();
    if (!c.read) {
      EXPECT_EQ(reading.error, c.error) << c.message.dump();
    }
  }
  const auto reading = read_envelope({{"cmd", "echo"}, {"key", key}}, key);
  ASSERT_TRUE(reading.call);
  EXPECT_EQ(reading.call->args, json::object());
}

TEST(BridgeMessage, SplitsPluginCommands) {
  auto split = split_plugin_command("plugin:notification|notify");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->plugin, "notification");
  EXPECT_EQ(split->command, "notify");
  split = split_plugin_command("plugin:a|b|c");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->command, "b|c");
  for (const char* key :
       {"get_settings", "plugin:", "plugin:x", "plugin:|x", "plugin:x|", "Plugin:x|y"}) {
    EXPECT_FALSE(split_plugin_command(key)) << key;
  }
}

TEST(BridgeMessage, AnswersAreJsonValues) {
  EXPECT_EQ(answer_value("[1,2]"), R"({"ok":true,"value":[1,2]})");
  EXPECT_EQ(answer_error("no \"way\"\n</script>"),
            R"({"ok":false,"error":"no \"way\"\n</script>"})");
  EXPECT_TRUE(nlohmann::json::accept(answer_error("\xff")));
}

TEST(PageScripts, PlaceholdersBecomeStringLiterals) {
  const std::string script =
      R"(const k = "__TRELLIS_LAUNCH_KEY__"; const p = "__TRELLIS_PLATFORM__"; )"
      R"(if ("__TRELLIS_GLOBAL_API__" !== "true") {} k2 = "__TRELLIS_LAUNCH_KEY__";)";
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
