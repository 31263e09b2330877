/*
 * Feeds WebProcessDeaths a table of death times and compares its answer to each death with the
 * expected one. Every row gets an object of its own, and the times are passed in, so no row waits
 * or affects another.
 */
#include "lib/web_process_deaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace quenlodar {
namespace {

using namespace std::chrono_literals;

struct Case {
  const char* name;
  std::vector<std::chrono::milliseconds> deaths;  // after the first one
  std::vector<bool> again_and_again;
};

TEST(WebProcessDeaths, TheThirdWithinAMinuteIsAgainAndAgain) {
  // The window excludes its far end: a first death 59'999ms back still counts, one 60s back does
  // not. In the quiet row, 70s comes 68s after the death at 2s, so the count begins again and 72s
  // is the third.
  const Case cases[] = {
      {"three quick ones", {0ms, 1s, 2s}, {false, false, true}},
      {"three just within a minute", {0ms, 30s, 59'999ms}, {false, false, true}},
      {"the first a minute old", {0ms, 30s, 60s}, {false, false, false}},
      {"every later one too", {0ms, 1s, 2s, 3s}, {false, false, true, true}},
      {"afresh after a quiet minute",
       {0ms, 1s, 2s, 70s, 71s, 72s},
       {false, false, true, false, false, true}},
      {"never three within a minute", {0ms, 50s, 100s, 150s}, {false, false, false, false}},
  };
  const auto start = WebProcessDeaths::Clock::time_point() + 1h;
  for (const auto& [name, deaths, expected] : cases) {
    WebProcessDeaths recent;
    std::vector<bool> seen;
    seen.reserve(deaths.size());
    for (const auto death : deaths) seen.push_back(recent.again_and_again(start + death));
    EXPECT_EQ(seen, expected) << name;
  }
}

}  // namespace
}  // namespace quenlodar
