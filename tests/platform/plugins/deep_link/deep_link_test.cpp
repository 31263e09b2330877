#include <gtest/gtest.h>

#include "desktop_entry.h"
#include "trellis/deep_link.h"

namespace trellis {
namespace {

using nlohmann::json;

TEST(DeepLinkEntry, ExecArgumentsAreQuotedAndEscaped) {
  EXPECT_EQ(deep_link::quote_exec_argument("/usr/bin/app"), "\"/usr/bin/app\"");
  EXPECT_EQ(deep_link::quote_exec_argument("/opt/my app/run"), "\"/opt/my app/run\"");
  EXPECT_EQ(deep_link::quote_exec_argument("/a\"b`c$d\\e%f"), "\"/a\\\"b\\`c\\$d\\\\e%%f\"");
}

TEST(DeepLinkEntry, StringValuesAreEscaped) {
  EXPECT_EQ(deep_link::escape_string_value(" a\\b\nc\td "), "\\sa\\\\b\\nc\\td ");
}

TEST(DeepLinkEntry, TheWholeEntry) {
  EXPECT_EQ(deep_link::desktop_entry_text("Quenlodar", "/opt/Q app/quenlodar$",
                                          {"x-scheme-handler/quenlodar"}),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quenlodar\n"
            "Exec=\"/opt/Q app/quenlodar\\\\$\" %u\n"
            "MimeType=x-scheme-handler/quenlodar;\n"
            "NoDisplay=true\n");
}

TEST(DeepLinkEntry, MimeTypesAreReadFromTheEntryGroupOnly) {
  const std::string text =
      "# comment\n[Other]\nMimeType=text/plain;\n[Desktop Entry]\nName=x\n"
      "MimeType = x-scheme-handler/a; x-scheme-handler/b ;;\r\n[Desktop Action new]\nMimeType=c;\n";
  EXPECT_EQ(deep_link::mime_types_of(text),
            (std::vector<std::string>{"x-scheme-handler/a", "x-scheme-handler/b"}));
  EXPECT_TRUE(deep_link::mime_types_of("").empty());
}

TEST(DeepLinkConfig, SchemesAreOneListOrListsJoinedInOrder) {
  EXPECT_EQ(deep_link_schemes({{"desktop", {{"schemes", {"quenlodar"}}}}}),
            std::vector<std::string>{"quenlodar"});
  EXPECT_EQ(deep_link_schemes({{"desktop", {{"schemes", {{"a", "b"}, {"c"}}}}}}),
            (std::vector<std::string>{"a", "b", "c"}));
  for (const json& settings :
       {json(), json::object(), json({{"desktop", 1}}), json({{"desktop", {{"schemes", "a"}}}})}) {
    EXPECT_TRUE(deep_link_schemes(settings).empty()) << settings.dump();
  }
}

TEST(DeepLinkConfig, CommandLineLinks) {
  const std::vector<std::string> schemes{"quenlodar"};
  struct Case {
    std::vector<std::string> argv;
    std::optional<std::string> link;
  };
  const std::vector<Case> cases = {
      {{"p", "quenlodar://chat/room/5"}, "quenlodar://chat/room/5"},
      {{"p", "QUENLODAR:inbox"}, "quenlodar:inbox"},
      {{"p"}, std::nullopt},
      {{"p", "quenlodar://a", "quenlodar://b"}, std::nullopt},
      {{"p", "https://app.quenlodar.io/"}, std::nullopt},
      {{"p", "quenlodar"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto link = link_of_command_line(c.argv, schemes);
    EXPECT_EQ(link.has_value(), c.link.has_value());
    if (link && c.link) {
      EXPECT_EQ(link->href(), *c.link);
    }
  }
}

}  // namespace
}  // namespace trellis
