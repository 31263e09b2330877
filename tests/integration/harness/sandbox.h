#pragma once
// The private world of one test: a temporary home with its XDG folders, and stand-ins for the
// desktop tools that record how they were called.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_support/files.h"
#include "test_support/scratch_home.h"

namespace integration {

class Sandbox {
 public:
  Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& root() const { return home_.root(); }
  std::filesystem::path config_home() const { return home_.config_home(); }
  std::filesystem::path data_home() const { return home_.data_home(); }
  // XDG_RUNTIME_DIR: where the program makes its tray icon folder.
  std::filesystem::path runtime_dir() const { return home_.runtime_dir(); }
  // The program's folder of the configuration folder: settings.json and .window-state.json.
  std::filesystem::path app_config() const { return config_home() / "io.quenlodar.desktop"; }

  // settings.json choosing the custom server at the origin.
  void choose_server(const std::string& origin) const;
  void write_settings(const std::string& bytes) const;

  // Each call of a stand-in tool (xdg-open, xdg-mime, update-desktop-database): its arguments.
  std::vector<std::vector<std::string>> calls(const std::string& tool) const;

  // The environment of the program: this sandbox's folders, the stand-ins first on PATH, the bus.
  // A display value of nullopt leaves DISPLAY and WAYLAND_DISPLAY unset.
  std::vector<std::string> environment(const std::string& bus_address,
                                       const std::optional<std::string>& display) const;

 private:
  void write_stand_in(const std::string& tool) const;
  test_support::ScratchHome home_{"quenlodar-it"};
};

using test_support::read_file;
using test_support::write_file;

}  // namespace integration
