/*
 * Derives the user's configuration and data directories from the environment, and the
 * application's own directories below them. The variables are read anew on each call, and nothing
 * is created or checked on disk. Without a usable XDG variable or HOME the result is empty.
 */
#include "trellis/paths.h"

#include <cstdlib>

namespace trellis {
namespace {

std::optional<std::filesystem::path> home_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(home);
}

std::optional<std::filesystem::path> xdg_dir(const char* variable, const char* fallback) {
  // Only an absolute value counts. With XDG_CONFIG_HOME set to "conf" and HOME to "/home/u", the
  // answer is "/home/u/.config".
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return std::filesystem::path(value);
  }
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / fallback;
}

}  // namespace

std::optional<std::filesystem::path> PathResolver::config_dir() const {
  return xdg_dir("XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> PathResolver::data_dir() const {
  return xdg_dir("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> PathResolver::app_config_dir() const {
  auto dir = config_dir();
  if (!dir) return std::nullopt;
  return *dir / identifier_;
}

std::optional<std::filesystem::path> PathResolver::app_data_dir() const {
  auto dir = data_dir();
  if (!dir) return std::nullopt;
  return *dir / identifier_;
}

}  // namespace trellis
