#include "lib/page_global.h"

#include <gtest/gtest.h>

namespace quenlodar {
namespace {

TEST(PageGlobal, DefinesTheFrozenDesktopObject) {
  EXPECT_EQ(
      page_global_script("0.1.0", "linux"),
      "window.quenlodarDesktop = Object.freeze({ version: \"0.1.0\", platform: \"linux\" });");
}

TEST(PageGlobal, QuotesEscapeQuotesAndBackslashes) {
  EXPECT_EQ(
      page_global_script("1\"2", "a\\b"),
      "window.quenlodarDesktop = Object.freeze({ version: \"1\\\"2\", platform: \"a\\\\b\" });");
}

// A raw line feed would end the string literal and with it the whole script.
TEST(PageGlobal, QuotesEscapeControlCharacters) {
  EXPECT_EQ(page_global_script("1\n2\t", "a\x01"),
            "window.quenlodarDesktop = Object.freeze({ version: \"1\\n2\\t\", platform: "
            "\"a\\u0001\" });");
}

}  // namespace
}  // namespace quenlodar
