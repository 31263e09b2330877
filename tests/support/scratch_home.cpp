/*
 * Lays out a home for the code under test and renders it as environment entries; both constructors
 * make the folders.
 */
#include "test_support/scratch_home.h"

#include <sys/stat.h>

namespace test_support {

ScratchHome::ScratchHome(const std::string& prefix) : owned_(std::in_place, prefix) {
  root_ = owned_->path();
  make_folders();
}

// Leaves owned_ empty, so destroying this object removes nothing; folders that already exist are
// kept.
ScratchHome::ScratchHome(Inherited inherited) : root_(std::move(inherited.root)) {
  make_folders();
}

void ScratchHome::make_folders() const {
  for (const auto& folder : {home(), config_home(), data_home(), cache_home(), runtime_dir()}) {
    std::filesystem::create_directories(folder);
  }
  // Folders are created subject to the umask, for example 0755 under 022, so the owner-only mode
  // is set explicitly.
  chmod(runtime_dir().c_str(), 0700);
}

std::vector<std::string> ScratchHome::environment() const {
  return {
      "HOME=" + home().string(),
      "XDG_CONFIG_HOME=" + config_home().string(),
      "XDG_DATA_HOME=" + data_home().string(),
      "XDG_CACHE_HOME=" + cache_home().string(),
      "XDG_RUNTIME_DIR=" + runtime_dir().string(),
  };
}

}  // namespace test_support
