/*
 * Checks the bounds on text size, on the number of remembered notifications and on how often they
 * may be shown. The text limits are reached through read_content and read_batch, the others on a
 * local ActiveList and Throttle. The throttle is handed each time point, so its test never sleeps
 * and gives the same result on a slow machine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "notification_content.h"
#include "notification_limits.h"

namespace {

using nlohmann::json;
using namespace trellis::notification;
using namespace std::chrono_literals;

TEST(NotificationLimits, TitleAndBodyAreCutOnACharacterBoundary) {
  // "é" is two bytes and "😀" four: a cut in their middle backs off to their start.
  const std::string accents = std::string(kMaxTextBytes - 1, 'a') + "\xC3\xA9" + "tail";
  // The emoji starts two bytes before the limit, so only half of it would fit and all four bytes
  // go.
  const std::string emoji = std::string(kMaxTextBytes - 2, 'b') + "\xF0\x9F\x98\x80";
  const std::string exact(kMaxTextBytes, 'c');
  auto content = read_content({{"title", accents}, {"body", emoji}});
  ASSERT_TRUE(content);
  EXPECT_EQ(content.value().title, std::string(kMaxTextBytes - 1, 'a'));
  EXPECT_EQ(content.value().body, std::string(kMaxTextBytes - 2, 'b'));
  EXPECT_EQ(read_content({{"title", "t"}, {"body", exact}}).value().body, exact);
  // Here the limit falls exactly between two characters, so the cut loses nothing before it.
  EXPECT_EQ(read_content({{"title", exact + "\xC3\xA9"}}).value().title, exact);

  // 130 MiB in both fields shows that batch entries are cut to the same limit as single ones.
  const std::string huge(130u << 20, 'x');
  auto batch = read_batch({{"notifications", {{{"title", huge}, {"body", huge}}}}});
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch.value()[0].title.size(), kMaxTextBytes);
  EXPECT_EQ(batch.value()[0].body.size(), kMaxTextBytes);
}

TEST(NotificationLimits, TheActiveListKeepsTheNewest) {
  ActiveList list;
  // The first argument is the id being replaced, 0 for none. After 3000 additions the oldest have
  // been dropped and ids 3000 - kMaxActive + 1 to 3000 remain.
  for (std::uint32_t id = 1; id <= 3000; ++id) list.remember(0, id, Content{"t", "b", "", ""});
  ASSERT_EQ(list.entries().size(), kMaxActive);
  EXPECT_EQ(list.entries().front().id, 3000 - kMaxActive + 1);
  EXPECT_EQ(list.entries().back().id, 3000u);
  EXPECT_FALSE(list.contains(1));

  // A replacement takes the place of the one it replaces, at the newest end.
  list.remember(2900, 4000, Content{"new", "", "", "tag"});
  // One entry left and one came, so the size stays the same.
  EXPECT_EQ(list.entries().size(), kMaxActive);
  EXPECT_FALSE(list.contains(2900));
  EXPECT_EQ(list.entries().back().content.title, "new");
  list.forget(3000);
  EXPECT_FALSE(list.contains(3000));
  EXPECT_EQ(list.entries().size(), kMaxActive - 1);
}

TEST(NotificationLimits, AThrottleAllowsABurstThenAFewASecond) {
  Throttle throttle;
  const auto start = Throttle::Clock::time_point{} + 1000s;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(throttle.take(1, start)) << i;
  // The times fit a refill of three a second: 300 ms gives 0.9, too little for one, and 340 ms
  // gives 1.02. By 1100 ms about 2.3 are there, so two pass and a third does not. Refused calls
  // must not use anything up.
  EXPECT_FALSE(throttle.take(1, start));
  EXPECT_FALSE(throttle.take(1, start + 300ms));
  EXPECT_TRUE(throttle.take(1, start + 340ms));
  EXPECT_TRUE(throttle.take(2, start + 1100ms));
  EXPECT_FALSE(throttle.take(1, start + 1100ms));

  // Quiet time refills the burst and no more; a batch larger than what is left takes nothing.
  const auto later = start + 1h;
  // The hour refills to 10, not beyond: 11 is refused whole, 4 leaves 6, 7 is refused, 6 empties
  // it. Taking 0 passes even then.
  EXPECT_FALSE(throttle.take(11, later));
  EXPECT_TRUE(throttle.take(4, later));
  EXPECT_FALSE(throttle.take(7, later));
  EXPECT_TRUE(throttle.take(6, later));
  EXPECT_FALSE(throttle.take(1, later));
  EXPECT_TRUE(throttle.take(0, later));
}

}  // namespace
