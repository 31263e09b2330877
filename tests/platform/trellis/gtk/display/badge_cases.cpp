// The launcher badge through the plugin "window": without libunity, and with a recording
// stand-in of it (the test run with its folder on LD_LIBRARY_PATH).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "notify_harness.h"
#include "notify_private_bus.h"
#include "trellis/badge.h"

namespace {

using nlohmann::json;
using notify_test::call;

notify_test::Direct direct_app() {
  return notify_test::direct_app(trellis::window_badge_plugin());
}

// The stand-in's record, when the stand-in is what the plugin loaded.
std::vector<std::string>* stand_in_calls() {
  void* library = dlopen("libunity.so.9", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  auto record =
      reinterpret_cast<std::vector<std::string>* (*)()>(dlsym(library, "unity_stand_in_calls"));
  // This gives back only the reference taken above; the call below needs the library to be held
  // still by whoever loaded it first.
  dlclose(library);
  return record != nullptr ? record() : nullptr;
}

TEST(WindowBadge, SucceedsWithoutLibunity) {
  notify_test::start_private_bus();
  auto [plugin, app, window] = direct_app();

  EXPECT_EQ(plugin->name(), "window");
  // A count, a null and a zero must each succeed although there is no library to pass them to.
  for (const json& value : {json(3), json(nullptr), json(0)}) {
    auto answer = call(*plugin, window, "set_badge_count", {{"label", "main"}, {"value", value}});
    EXPECT_TRUE(answer.ok) << value << ": " << answer.value;
  }
  EXPECT_TRUE(call(*plugin, window, "set_badge_count", json::object()).ok);
  EXPECT_EQ(stand_in_calls(), nullptr) << "the stand-in must not be on the library path here";

  auto missing = call(*plugin, window, "set_badge_count", {{"label", "other"}, {"value", 1}});
  // An unknown label makes a handled call that fails, while a command the plugin does not serve is
  // reported as not handled.
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value, "window not found: other");
  EXPECT_FALSE(call(*plugin, window, "set_title").handled);
}

TEST(WindowBadge, SetsTheCountThroughLibunity) {
  notify_test::start_private_bus();
  auto [plugin, app, window] = direct_app();

  EXPECT_TRUE(call(*plugin, window, "set_badge_count", {{"label", "main"}, {"value", 7}}).ok);
  EXPECT_TRUE(call(*plugin, window, "set_badge_count", {{"label", "main"}, {"value", nullptr}}).ok);
  EXPECT_TRUE(call(*plugin, window, "set_badge_count", {{"value", 2}}).ok);
  EXPECT_TRUE(call(*plugin, window, "set_badge_count", {{"value", 0}}).ok);
  EXPECT_FALSE(call(*plugin, window, "set_badge_count", {{"value", 1.5}}).ok);

  std::vector<std::string>* calls = stand_in_calls();
  ASSERT_NE(calls, nullptr) << "the stand-in libunity was not loaded";
  // The desktop entry is named after the running executable, so the expected text follows whatever
  // the test binary is called.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  // The 7 gives a count and visible 1, null only visible 0, the 2 again a count and visible 1, and
  // 0 only visible 0. The entry line appears once, and the refused 1.5 leaves no trace.
  EXPECT_EQ(*calls,
            (std::vector<std::string>{"entry " + program + ".desktop", "count 7", "visible 1",
                                      "visible 0", "count 2", "visible 1", "visible 0"}));
}

}  // namespace
