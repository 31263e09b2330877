#include "window_state_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "trellis/atomic_file.h"

namespace trellis::window_state {
namespace {

TEST(WindowStateFile, RoundTrips) {
  SavedWindows windows;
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
  for (const char* text : {"", "{", "[]", "null", "{\"main\": 5}", "\xff\xfe"}) {
    EXPECT_TRUE(parse_saved_windows(text).empty()) << text;
  }
  // An entry of the wrong shape is left out; the others stay.
  const auto windows = parse_saved_windows(
      R"({"bad": {"width": "1"}, "big": {"width": 99999999999, "height": 1, "x": 0, "y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false},
          "ok": {"width": 1, "height": 2, "x": 3, "y": 4, "maximized": false, "visible": true,
          "decorated": true, "fullscreen": false}})");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows.at("ok").y, 4);
}

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingBeside) {
  const auto dir = std::filesystem::temp_directory_path() / "trellis-atomic-test";
  std::filesystem::remove_all(dir);
  const auto file = dir / "sub" / "state.json";
  ASSERT_TRUE(write_file_atomically(file, "first").ok());
  ASSERT_TRUE(write_file_atomically(file, "second").ok());
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                          std::filesystem::directory_iterator()),
            1);
  // A folder in the way: the write fails and leaves no temporary file.
  std::filesystem::create_directories(dir / "blocked");
  EXPECT_FALSE(write_file_atomically(dir / "blocked", "x").ok());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            2);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace trellis::window_state
