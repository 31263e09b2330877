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

}  // namespace
}  // namespace quenlodar
