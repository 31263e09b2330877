#pragma once
// The settings file "settings.json" in the application's configuration folder.

#include <filesystem>
#include <optional>

#include "settings/server_choice.h"
#include "trellis/paths.h"
#include "trellis/result.h"

namespace quenlodar {

// The application configuration folder joined with "settings.json"; none without a home folder.
std::optional<std::filesystem::path> settings_file_path(const trellis::PathResolver& paths);

// "no config folder on this system".
trellis::Error no_config_folder_error();

// Makes the folder (0777 less umask for new ones) and replaces the file's content with
// write_settings_json's text (mode 0666 less umask). The text goes to a fresh file beside it which
// is then renamed over "settings.json", so a failure leaves the old file as it was and no temporary
// file behind. When "settings.json" is a symbolic link, the link stays and the file it leads to is
// replaced in its own folder; where that cannot be written, the save fails with the reason.
trellis::Status save_settings(const trellis::PathResolver& paths, const Settings& settings);

// The settings of the file; the defaults when it is missing, unreadable, damaged or not a regular
// file. Never writes.
Settings load_settings(const trellis::PathResolver& paths);

// Removes the temporary files of saves that never finished (their run was killed before the
// rename) once they are a minute old; a save of another running instance is younger.
void remove_unfinished_saves(const trellis::PathResolver& paths);

}  // namespace quenlodar
