/*
 * Loads and stores Settings as one JSON file whose path settings_file_path derives from the
 * resolver's configuration folder. save_settings builds the whole text in memory before it
 * replaces the file, load_settings falls back to default settings at each failing step, and
 * remove_unfinished_saves works on the same path.
 */
#include "settings/settings_file.h"

#include <string>

#include "settings/settings_json.h"
#include "trellis/atomic_file.h"
#include "trellis/regular_file.h"

namespace quenlodar {
namespace {

constexpr const char* kFileName = "settings.json";

}  // namespace

std::optional<std::filesystem::path> settings_file_path(const trellis::PathResolver& paths) {
  auto folder = paths.app_config_dir();
  if (!folder) return std::nullopt;
  return *folder / kFileName;
}

trellis::Error no_config_folder_error() {
  return {"no config folder on this system"};
}

trellis::Status save_settings(const trellis::PathResolver& paths, const Settings& settings) {
  const auto path = settings_file_path(paths);
  // A save reports the missing folder, whereas load_settings treats it like a missing file.
  if (!path) return no_config_folder_error();
  std::string buffer;
  // The default text is 49 bytes, so a short custom URL fits without a second allocation.
  buffer.reserve(128);
  write_settings_json(settings, buffer);
  return trellis::write_file_atomically(*path, buffer, {.mode = std::nullopt});
}

Settings load_settings(const trellis::PathResolver& paths) {
  const auto path = settings_file_path(paths);
  if (!path) return Settings{};
  // Only a regular file is read: a FIFO would block the start, /dev/zero would never end.
  const auto text = trellis::read_regular_file(*path);
  if (!text) return Settings{};
  return read_settings_json(*text).value_or(Settings{});
}

void remove_unfinished_saves(const trellis::PathResolver& paths) {
  if (const auto path = settings_file_path(paths)) trellis::remove_stale_temporaries(*path);
}

}  // namespace quenlodar
