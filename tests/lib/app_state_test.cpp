/*
 * Checks the state the program's threads share, with a fresh AppState for each test. The pending
 * path and the allow-once address are slots for one value: a later write replaces it and a
 * successful take empties the slot. Settings change through a callback that gets the current
 * record and returns the next one, or nothing to keep it. The server address and the settings view
 * are then read back from that record.
 */
#include "lib/app_state.h"

#include <gtest/gtest.h>

#include <thread>

#include "url_test_helpers.h"

namespace quenlodar {
namespace {

using testing::url;

TEST(AppState, PendingPathIsASingleSlotTakenOnce) {
  AppState state;
  EXPECT_EQ(state.take_pending_path(), std::nullopt);
  state.replace_pending_path("/first");
  state.replace_pending_path("/second?x=1");
  EXPECT_EQ(state.take_pending_path(), "/second?x=1");
  EXPECT_EQ(state.take_pending_path(), std::nullopt);
}

TEST(AppState, AllowOnceMatchesTheExactTextOnly) {
  AppState state;
  const auto pass = url("https://api.x.y/accounts/google/login?next=%2Fhome");
  EXPECT_FALSE(state.take_allow_once_if_equal(pass));

  state.replace_allow_once_url(pass);
  // A miss must leave the pass in place: all four run against the same one, which the match after
  // the loop still finds.
  for (const char* other : {"https://api.x.y/accounts/google/login?next=%2Fother",
                            "https://api.x.y/accounts/google/login?next=%2Fhome#f",
                            "https://api.x.y/accounts/google/login/?next=%2Fhome",
                            "https://api.x.y/accounts/google/login"}) {
    EXPECT_FALSE(state.take_allow_once_if_equal(url(other))) << other;
  }
  // The parser's serialisation is what is compared: these spell the same address.
  EXPECT_TRUE(state.take_allow_once_if_equal(
      url("HTTPS://API.x.y:443/accounts/google/login?next=%2Fhome")));
  EXPECT_FALSE(state.take_allow_once_if_equal(pass));
}

TEST(AppState, AllowOnceKeepsOnlyTheLaterPass) {
  AppState state;
  state.replace_allow_once_url(url("https://a.example/1"));
  state.replace_allow_once_url(url("https://a.example/2"));
  EXPECT_FALSE(state.take_allow_once_if_equal(url("https://a.example/1")));
  EXPECT_TRUE(state.take_allow_once_if_equal(url("https://a.example/2")));
}

TEST(AppState, ServerUrlAndViewFollowTheStoredSettings) {
  AppState state(Settings{ServerPreset::Custom, "https://localhost:3000"});
  // The href is the parsed form, so it gains the root "/", while the view returns customUrl as it
  // was stored.
  EXPECT_EQ(current_server_url(state).href(), "https://localhost:3000/");
  EXPECT_EQ(state.settings_view("1.2.3").customUrl, "https://localhost:3000");

  const auto replaced = state.replace_settings([](const Settings& current) {
    EXPECT_EQ(current.server, ServerPreset::Custom);
    return std::optional<Settings>(Settings{ServerPreset::Staging, current.customUrl});
  });
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(current_server_url(state).href(), "https://staging.quenlodar.io/");

  // An empty optional from the callback comes back as an empty result, and Staging from the
  // earlier change stays.
  EXPECT_FALSE(state.replace_settings([](const Settings&) { return std::optional<Settings>(); }));
  EXPECT_EQ(state.settings_view("1.2.3").server, ServerPreset::Staging);
}

TEST(AppState, ReadersOnOtherThreadsSeeOldOrNewSettingsNeverAMixture) {
  AppState state(Settings{ServerPreset::Custom, "https://one.example"});
  std::atomic<bool> stop = false;
  std::thread reader([&] {
    while (!stop) {
      const auto view = state.settings_view("v");
      // Both fields must come from one record: "one" beside "two" fits neither check.
      const bool old_record =
          view.customUrl == "https://one.example" && view.serverUrl == "https://one.example/";
      const bool new_record =
          view.customUrl == "https://two.example" && view.serverUrl == "https://two.example/";
      EXPECT_TRUE(old_record || new_record);
      // Other fields stay usable while the settings lock is taken.
      state.replace_pending_path("/p");
    }
  });
  for (int i = 0; i < 200; ++i) {
    // Turn 0 writes "two" over the initial "one", so every turn really changes the record.
    const char* next = i % 2 ? "https://one.example" : "https://two.example";
    state.replace_settings([&](const Settings&) {
      return std::optional<Settings>(Settings{ServerPreset::Custom, next});
    });
  }
  // Set before the join, which would otherwise wait forever on the reader's loop.
  stop = true;
  reader.join();
}

}  // namespace
}  // namespace quenlodar
