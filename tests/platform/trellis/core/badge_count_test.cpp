/*
 * Checks that a badge call's JSON arguments become an optional count and an optional label, or an
 * error when either has the wrong form.
 */
#include <gtest/gtest.h>

#include "trellis/badge_count.h"

namespace {

using nlohmann::json;
using trellis::badge::read_badge_request;

TEST(BadgeRequest, ReadsCountsAndClears) {
  // Zero, null and a missing value all mean no count, which clears the badge. A float such as 3.0
  // is accepted because it is whole, and 9007199254740991 is 2^53 - 1, the top of the range in
  // which a double holds each integer exactly.
  const std::pair<json, std::optional<std::int64_t>> cases[] = {
      {{{"label", "main"}, {"value", 5}}, 5},
      {{{"value", 9007199254740991}}, 9007199254740991},
      {{{"value", 3.0}}, 3},
      {{{"value", 0}}, std::nullopt},
      {{{"value", nullptr}}, std::nullopt},
      {{{"label", "main"}}, std::nullopt},
      {json::object(), std::nullopt},
  };
  for (const auto& [args, count] : cases) {
    auto request = read_badge_request(args);
    ASSERT_TRUE(request) << args;
    EXPECT_EQ(request.value().count, count) << args;
  }
  EXPECT_EQ(read_badge_request({{"label", "main"}}).value().label, "main");
  EXPECT_FALSE(read_badge_request({{"value", 1}}).value().label);
}

TEST(BadgeRequest, RefusesWhatIsNotACount) {
  // 18446744073709551615 is 2^64 - 1 and would turn into -1 in a signed 64-bit count; 1e300 is
  // whole but far out of range. A label of the wrong type refuses the request even though its
  // value is good.
  for (const json& args :
       {json({{"value", -1}}), json({{"value", 1.5}}), json({{"value", "3"}}),
        json({{"value", true}}), json({{"value", 1e300}}), json({{"value", 18446744073709551615u}}),
        json({{"label", 3}, {"value", 1}}), json(nullptr), json::array()}) {
    EXPECT_FALSE(read_badge_request(args)) << args;
  }
  EXPECT_EQ(read_badge_request({{"value", -2}}).error().message,
            "The badge count must be a whole number from 0 up, or null.");
}

TEST(BadgeRequest, DesktopIdIsTheProgramFileWithDesktop) {
  EXPECT_EQ(trellis::badge::desktop_id_for("quenlodar-desktop"), "quenlodar-desktop.desktop");
}

}  // namespace
