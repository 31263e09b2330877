/*
 * Checks the quoting and escaping that go into a desktop entry, and the reading of MIME types back
 * out of one.
 */
#include "desktop_entry.h"

#include <gtest/gtest.h>

namespace trellis {
namespace {

TEST(DeepLinkEntry, ExecArgumentsAreQuotedAndEscaped) {
  EXPECT_EQ(deep_link::quote_exec_argument("/usr/bin/app"), "\"/usr/bin/app\"");
  EXPECT_EQ(deep_link::quote_exec_argument("/opt/my app/run"), "\"/opt/my app/run\"");
  // Quote, backtick, dollar and backslash each gain a backslash; the percent sign is doubled,
  // since alone it would start a field code.
  EXPECT_EQ(deep_link::quote_exec_argument("/a\"b`c$d\\e%f"), "\"/a\\\"b\\`c\\$d\\\\e%%f\"");
}

TEST(DeepLinkEntry, StringValuesAreEscaped) {
  // Only the leading space becomes \s; the trailing one stays.
  EXPECT_EQ(deep_link::escape_string_value(" a\\b\nc\td "), "\\sa\\\\b\\nc\\td ");
}

TEST(DeepLinkEntry, TheWholeEntry) {
  // Two layers apply in turn: quoting makes $ into \$, then string escaping doubles that
  // backslash. The %u stays outside the quotes as a field code.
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

}  // namespace
}  // namespace trellis
