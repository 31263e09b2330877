// The tray image folders of runs that were killed: known by the process id in their name, removed
// by a later run, while those of running processes stay.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_support/files.h"
#include "test_support/temp_folder.h"
#include "tray_icon_folder.h"

namespace trellis::gtk {
namespace {

TEST(TrayIconFolder, TheOwnerIsReadFromTheNameOnly) {
  const struct {
    const char* name;
    std::optional<pid_t> owner;
  } cases[] = {
      {"trellis-tray-4242-Ab12Cd", 4242},        {"trellis-tray-4194304-zzzzzz", 4194304},
      {"trellis-tray-Ab12Cd", std::nullopt},  // made before folders carried their process
      {"trellis-tray--Ab12Cd", std::nullopt},    {"trellis-tray-0-Ab12Cd", std::nullopt},
      {"trellis-tray-042-Ab12Cd", std::nullopt}, {"trellis-tray-12345678-Ab12Cd", std::nullopt},
      {"trellis-tray-12a-Ab12Cd", std::nullopt}, {"trellis-tray-12-Ab12C", std::nullopt},
      {"trellis-tray-12-Ab12Cde", std::nullopt}, {"trellis-tray-12-Ab1.Cd", std::nullopt},
      {"other-tray-12-Ab12Cd", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tray_folder_owner(c.name), c.owner) << c.name;
}

// A process id that was in use a moment ago and now is not.
pid_t ended_process() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(TrayIconFolder, OnlyTheFoldersOfEndedProcessesAreRemoved) {
  test_support::TempFolder parent("qd-tray-folders");
  const std::string dead = std::to_string(ended_process());
  const std::string live = std::to_string(getpid());
  const struct {
    std::string name;
    bool folder;
    bool removed;
  } cases[] = {
      {"trellis-tray-" + dead + "-Ab12Cd", true, true},
      {"trellis-tray-" + live + "-Ab12Cd", true, false},
      {"trellis-tray-1-Ab12Cd", true, false},  // init runs (as another user, here or not)
      {"trellis-tray-" + dead + "-Ab12C", true, false},
      {"trellis-tray-" + dead + "-Zz98Yx", false, false},  // a file, not a folder
      {"trellis-tray-Ab12Cd", true, false},
  };
  for (const auto& c : cases) {
    if (c.folder) {
      test_support::write_file(parent.path() / c.name / "main-tray-1.png", "png");
    } else {
      test_support::write_file(parent.path() / c.name, "png");
    }
  }
  remove_abandoned_tray_folders(parent.path());
  for (const auto& c : cases) {
    EXPECT_EQ(std::filesystem::exists(parent.path() / c.name), !c.removed) << c.name;
  }
}

}  // namespace
}  // namespace trellis::gtk
