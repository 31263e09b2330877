#pragma once
// Per-user folders after the XDG base directory rules. The environment is read at each call.

#include <filesystem>
#include <optional>
#include <string>

namespace trellis {

class PathResolver {
 public:
  explicit PathResolver(std::string app_identifier) : identifier_(std::move(app_identifier)) {}

  // XDG_CONFIG_HOME when it is absolute, else $HOME/.config; none without a home folder.
  std::optional<std::filesystem::path> config_dir() const;
  // XDG_DATA_HOME when it is absolute, else $HOME/.local/share; none without a home folder.
  std::optional<std::filesystem::path> data_dir() const;
  // The folders above with the application identifier appended.
  std::optional<std::filesystem::path> app_config_dir() const;
  std::optional<std::filesystem::path> app_data_dir() const;

  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

}  // namespace trellis
