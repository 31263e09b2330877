// The display-free parts of the single-instance facility: names and the text that a later start
// sends.

#include <gtest/gtest.h>

#include "command_line.h"
#include "trellis/plugins/single_instance.h"

namespace {

TEST(SingleInstanceNames, BusNameAndObjectPath) {
  EXPECT_EQ(trellis::bus_name_for("io.quenlodar.desktop"), "io.quenlodar.desktop.SingleInstance");
  EXPECT_EQ(trellis::object_path_for("io.quenlodar.desktop"),
            "/io/quenlodar/desktop/SingleInstance");
  // '-' is allowed in bus names but not in object paths.
  EXPECT_EQ(trellis::object_path_for("org.my-app.x_1"), "/org/my_app/x_1/SingleInstance");
}

TEST(SingleInstanceNames, TextIsMadeValidUtf8) {
  using trellis::detail::valid_utf8;
  EXPECT_EQ(valid_utf8("quenlodar://chat/room/5"), "quenlodar://chat/room/5");
  EXPECT_EQ(valid_utf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(valid_utf8("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(valid_utf8("\xC3"), "\xEF\xBF\xBD");  // cut short
}

TEST(SingleInstanceNames, OwnCommandLineIsThisProcesses) {
  const auto argv = trellis::detail::own_command_line();
  ASSERT_FALSE(argv.empty());
  EXPECT_NE(argv[0].find("single_instance_names_test"), std::string::npos);
}

}  // namespace
