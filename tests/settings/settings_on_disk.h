#pragma once
// The fixture of the tests that read and write the real settings file: XDG_CONFIG_HOME points into
// a fresh folder for the test's life.

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/temp_folder.h"
#include "trellis/paths.h"

namespace quenlodar {

class SettingsOnDisk : public ::testing::Test {
 protected:
  test_support::TempFolder home_{"qd-settings"};
  test_support::ScopedEnv config_{"XDG_CONFIG_HOME", (home_.path() / "config").c_str()};
  trellis::PathResolver paths_{"io.quenlodar.desktop"};
  std::filesystem::path folder_ = home_.path() / "config" / "io.quenlodar.desktop";
  std::filesystem::path file_ = folder_ / "settings.json";
};

}  // namespace quenlodar
