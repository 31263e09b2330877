#pragma once
// A private home for the code under test: a folder holding home/, config/, data/, cache/ and
// runtime/ (open to its owner only), and the variables that point HOME and XDG there.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"

namespace test_support {

class ScratchHome {
 public:
  // A fresh folder under the temporary folder, named after `prefix`, removed with the object.
  explicit ScratchHome(const std::string& prefix);
  // The home a parent process made, left for that process to remove.
  struct Inherited {
    std::filesystem::path root;
  };
  explicit ScratchHome(Inherited inherited);

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path config_home() const { return root_ / "config"; }
  std::filesystem::path data_home() const { return root_ / "data"; }
  std::filesystem::path cache_home() const { return root_ / "cache"; }
  std::filesystem::path runtime_dir() const { return root_ / "runtime"; }

  // HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR, as "NAME=value".
  std::vector<std::string> environment() const;

 private:
  void make_folders() const;

  std::optional<TempFolder> owned_;
  std::filesystem::path root_;
};

}  // namespace test_support
