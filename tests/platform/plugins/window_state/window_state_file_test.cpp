/*
 * Checks the two halves of bringing windows back: reading their saved state from text or a file,
 * and fitting one saved window to the monitors present. The reading tests expect input that cannot
 * be used to give an empty map, not an exception. The placement tests build windows and monitors
 * by hand and call place_restored directly, so they need neither a file nor a display. The file
 * test reuses one path throughout, so its steps depend on their order.
 */
#include "window_state_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "placement.h"
#include "test_support/files.h"
#include "test_support/temp_folder.h"

namespace trellis::window_state {
namespace {

TEST(WindowStateFile, RoundTrips) {
  SavedWindows windows;
  // The values are positional, so reordering the struct's fields would change their meaning: width
  // comes first, x third, maximized fifth, visible sixth and fullscreen last. The negative x shows
  // that the sign survives the trip.
  windows["main"] = {1280, 820, -5, 40, false, true, true, false};
  windows["other"] = {300, 200, 0, 0, true, false, false, true};
  const auto text = serialize_saved_windows(windows);
  const auto back = parse_saved_windows(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at("main").width, 1280);
  EXPECT_EQ(back.at("main").x, -5);
  EXPECT_TRUE(back.at("other").maximized);
  EXPECT_FALSE(back.at("other").visible);
  EXPECT_TRUE(back.at("other").fullscreen);
}

TEST(WindowStateFile, DamageIsIgnored) {
  // In turn: empty text, cut-off JSON, valid JSON that is not an object, an entry that is not an
  // object, and bytes that are not UTF-8.
  for (const char* text : {"", "{", "[]", "null", "{\"main\": 5}", "\xff\xfe"}) {
    EXPECT_TRUE(parse_saved_windows(text).empty()) << text;
  }
  // An entry of the wrong shape is left out; the others stay.
  const auto windows = parse_saved_windows(
      R"({"bad": {"width": "1"}, "big": {"width": 99999999999, "height": 1, "x": 0, "y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false},
          "ok": {"width": 1, "height": 2, "x": 3, "y": 4, "maximized": false, "visible": true,
          "decorated": true, "fullscreen": false}})");
  // "bad" has a string for its width and lacks the other fields. "big" is complete, but
  // 99999999999 is above the largest 32-bit int, 2147483647, so it must be dropped rather than
  // wrapped.
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows.at("ok").y, 4);
}

TEST(WindowStateFile, OnlyASmallRegularFileIsRead) {
  const test_support::TempFolder folder("window-state-read");
  const auto& dir = folder.path();
  const auto file = dir / ".window-state.json";
  const std::string entry =
      R"({"main": {"width": 1000, "height": 700, "x": 10, "y": 20, "maximized": false,
          "visible": true, "decorated": true, "fullscreen": false}})";
  const auto write = [&](const std::string& text) { test_support::write_file(file, text); };

  write(entry);
  EXPECT_EQ(read_saved_windows(file).at("main").width, 1000);
  // JSON allows spaces after the value, so the padded text stays valid and its size alone decides.
  // The subtraction is unsigned, so the entry must be shorter than the limit.
  write(entry + std::string(kMaxFileSize - entry.size(), ' '));
  EXPECT_EQ(read_saved_windows(file).size(), 1u) << "exactly the limit is read";
  write(entry + std::string(kMaxFileSize - entry.size() + 1, ' '));
  EXPECT_TRUE(read_saved_windows(file).empty()) << "one byte more is damaged";

  // Opening a FIFO that has no writer normally blocks, and /dev/zero never ends, so a reader that
  // does not look at the file type first would hang here instead of failing an expectation.
  const std::pair<const char*, std::function<void()>> odd[] = {
      {"folder", [&] { std::filesystem::create_directory(file); }},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
  };
  for (const auto& [name, make] : odd) {
    // Clears what the previous round made, and in the first round the regular file. For a symbolic
    // link this removes the link, not what it points at.
    std::filesystem::remove_all(file);
    make();
    EXPECT_TRUE(read_saved_windows(file).empty()) << name;
  }
  std::filesystem::remove_all(file);
  write(entry);
  std::filesystem::rename(file, dir / "real.json");
  std::filesystem::create_symlink(dir / "real.json", file);
  EXPECT_EQ(read_saved_windows(file).size(), 1u) << "a link to a regular file is followed";
}

// Sets the geometry only; the flags keep SavedWindow's defaults. The position comes before the
// size here, unlike in the struct's own initializer order.
SavedWindow saved_at(int x, int y, int width, int height) {
  SavedWindow saved;
  saved.x = x;
  saved.y = y;
  saved.width = width;
  saved.height = height;
  return saved;
}

TEST(WindowStatePlacement, FitsTheSavedGeometryToTheMonitors) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // A primary 1920x1080 with a 40-pixel panel, and a 1280x1024 monitor to its right.
  const Monitor screens[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                             {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}}};
  const Size minimum{960, 600};
  struct Case {
    const char* name;
    // An empty size means that no size is to be applied, and an empty position that the saved one
    // is dropped.
    SavedWindow saved;
    std::optional<Size> size;
    std::optional<std::pair<int, int>> position;
  };
  // A window at (2000, 0) of 1900x1070 is cut to the second work area, 1280x1024, and keeps its
  // position although it then ends at 3280, past the edge at 3200. Off every monitor, the first
  // one sets the limits and 800x600 grows to the minimum. From -1000000 the largest int would
  // reach across both monitors, but the fitted width of 1920 ends at -998080, so the position is
  // dropped. With both x and width at the largest int, their sum does not fit in an int.
  const Case cases[] = {
      {"as saved", saved_at(100, 50, 1280, 820), Size{1280, 820}, std::pair{100, 50}},
      {"on the second monitor", saved_at(2000, 10, 1200, 900), Size{1200, 900},
       std::pair{2000, 10}},
      {"too large for the second", saved_at(2000, 0, 1900, 1070), Size{1280, 1024},
       std::pair{2000, 0}},
      {"largest int", saved_at(0, 0, kMax, kMax), Size{1920, 1040}, std::pair{0, 0}},
      {"largest int far away", saved_at(-1000000, -1000000, kMax, kMax), Size{1920, 1040},
       std::nullopt},
      {"below the minimum", saved_at(10, 10, 100, 100), Size{960, 600}, std::pair{10, 10}},
      {"off every monitor", saved_at(5000, 5000, 800, 600), Size{960, 600}, std::nullopt},
      {"left of every monitor", saved_at(-3000, 0, 1280, 820), Size{1280, 820}, std::nullopt},
      {"far corner of int", saved_at(kMax, kMax, kMax, kMax), Size{1920, 1040}, std::nullopt},
      {"no size saved", saved_at(30, 40, 0, 0), std::nullopt, std::pair{30, 40}},
  };
  for (const auto& c : cases) {
    const auto placement = place_restored(c.saved, screens, minimum, true);
    EXPECT_EQ(placement.size, c.size) << c.name;
    std::optional<std::pair<int, int>> position;
    if (placement.position) position = std::pair{placement.position->x, placement.position->y};
    EXPECT_EQ(position, c.position) << c.name;
  }

  // Where windows cannot be placed (Wayland) only the size is fitted, to the first monitor.
  const auto unplaced = place_restored(saved_at(2000, 0, 1900, 1070), screens, minimum, false);
  // At x 2000 this window would belong to the second monitor. Here the first work area, 1920x1040,
  // limits it instead: the width of 1900 fits and the height drops from 1070 to 1040.
  EXPECT_EQ(unplaced.size, (Size{1900, 1040}));
  EXPECT_FALSE(unplaced.position);
  // A work area smaller than the minimum gives the minimum.
  const Monitor tiny[] = {{{0, 0, 800, 500}, {0, 0, 800, 480}}};
  // The minimum wins over the work area: 5000x5000 is limited to 800x480 and still comes out as
  // 960x600.
  EXPECT_EQ(place_restored(saved_at(0, 0, 5000, 5000), tiny, minimum, true).size, minimum);
}

}  // namespace
}  // namespace trellis::window_state
