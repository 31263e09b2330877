/*
 * Tests an event bus and a registry that holds one object per type. The bus tests send events to
 * recording listeners and compare the collected text, which also fixes that payloads arrive as
 * serialised JSON. The state tests check that an object, once registered, stays in place for later
 * lookups.
 */
#include <gtest/gtest.h>

#include <thread>

#include "trellis/events.h"
#include "trellis/state.h"

namespace trellis {
namespace {

TEST(Events, NamesAreLettersDigitsAndFourMarks) {
  for (const char* name : {"deep-link://new-url", "a", "A_b:c/d-9"}) {
    EXPECT_TRUE(is_valid_event_name(name)) << name;
  }
  for (const char* name : {"", "a b", "a.b", "ä", "a\n", "a?"}) {
    EXPECT_FALSE(is_valid_event_name(name)) << name;
  }
}

TEST(Events, ListenersRunOnTheEmittingThreadInOrder) {
  EventBus bus;
  std::vector<std::string> seen;
  const auto emitter = std::this_thread::get_id();
  ASSERT_TRUE(bus.listen("x:y",
                         [&](const Event& e) {
                           EXPECT_EQ(std::this_thread::get_id(), emitter);
                           seen.push_back("1" + e.payload);
                         })
                  .ok());
  auto second = bus.listen("x:y", [&](const Event& e) { seen.push_back("2" + e.payload); });
  ASSERT_TRUE(second.ok());
  ASSERT_TRUE(bus.listen("other", [&](const Event&) { seen.push_back("other"); }).ok());
  ASSERT_TRUE(bus.emit("x:y", nlohmann::json::array({"u"})).ok());
  // Emit returns only after the listeners have run, so seen can be read at once and without a
  // lock.
  EXPECT_EQ(seen, (std::vector<std::string>{"1[\"u\"]", "2[\"u\"]"}));
  bus.unlisten(second.value());
  ASSERT_TRUE(bus.emit("x:y", 1).ok());
  // The mark "1" and the payload 1 give "11"; had the removed listener still run, the last entry
  // would be "21".
  EXPECT_EQ(seen.back(), "11");
  EXPECT_FALSE(bus.emit("bad name", 1).ok());
  EXPECT_FALSE(bus.listen("bad name", [](const Event&) {}).ok());
}

TEST(Events, ListenersMayListenAndEmitThemselves) {
  EventBus bus;
  int inner = 0;
  // Both calls come from inside a delivery, so the bus must not hold a non-recursive lock, or an
  // iterator that listen invalidates, while a listener runs.
  ASSERT_TRUE(bus.listen("outer",
                         [&](const Event&) {
                           (void)bus.listen("inner", [&](const Event&) { ++inner; });
                           (void)bus.emit("inner", nullptr);
                         })
                  .ok());
  ASSERT_TRUE(bus.emit("outer", nullptr).ok());
  EXPECT_EQ(inner, 1);
}

struct Counter {
  int value;
};

TEST(State, FirstRegistrationIsKept) {
  StateRegistry states;
  EXPECT_EQ(states.try_get<Counter>(), nullptr);
  EXPECT_TRUE(states.manage(Counter{1}));
  Counter* kept = states.try_get<Counter>();
  // The refused value changes nothing: lookups still give 1 at the same address, so pointers
  // handed out earlier stay valid.
  EXPECT_FALSE(states.manage(Counter{2}));
  EXPECT_EQ(states.get<Counter>().value, 1);
  EXPECT_EQ(states.try_get<Counter>(), kept);
  EXPECT_TRUE(states.manage(std::string("other type")));
}

TEST(State, MissingStateIsFatalAndNamesTheType) {
  StateRegistry states;
  EXPECT_DEATH((void)states.get<Counter>(), "trellis::.*Counter");
}

}  // namespace
}  // namespace trellis
