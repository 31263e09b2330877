/*
 * Checks how schemes are read from the settings and which command lines yield a link.
 */
#include <gtest/gtest.h>

#include "trellis/deep_link.h"

namespace trellis {
namespace {

using nlohmann::json;

TEST(DeepLinkConfig, SchemesAreOneListOrListsJoinedInOrder) {
  EXPECT_EQ(deep_link_schemes({{"desktop", {{"schemes", {"quenlodar"}}}}}),
            std::vector<std::string>{"quenlodar"});
  EXPECT_EQ(deep_link_schemes({{"desktop", {{"schemes", {{"a", "b"}, {"c"}}}}}}),
            (std::vector<std::string>{"a", "b", "c"}));
  // Settings that are absent, of the wrong type or a bare string instead of a list give no schemes
  // rather than an error.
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
  // A link counts only as the sole argument after the program name, so two links give none. The
  // word quenlodar without a colon is no URL, and QUENLODAR:inbox comes back with its scheme in
  // lower case.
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
    // Guards the comparison when only one side has a link, which the check above has already
    // reported.
    if (link && c.link) {
      EXPECT_EQ(link->href(), *c.link);
    }
  }
}

}  // namespace
}  // namespace trellis
