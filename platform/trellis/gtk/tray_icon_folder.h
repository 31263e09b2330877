#pragma once
// The tray icon images: PNG files in a folder that the process makes for itself with mkdtemp under
// XDG_RUNTIME_DIR (else, or when that fails, the temporary folder), so no other user can predict
// or replace them. The folder is "trellis-tray-<pid>-XXXXXX": a run killed before it could remove
// its folder is known by its process id, and the next run removes what it left.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "trellis/result.h"
#include "trellis/tray.h"

namespace trellis::gtk {

// Writes the image as a new PNG file in the private folder; answers its path, or none (after one
// line on standard error) when no folder or file can be made. Pixels that do not match the image's
// size are an error.
Result<std::optional<std::filesystem::path>> write_tray_image(std::string_view tray_id,
                                                              const TrayImage& image);

// Removes the private folder and everything in it, when it was made.
void remove_tray_image_folder();

// The process id in the name of a tray image folder; none for any other name.
std::optional<pid_t> tray_folder_owner(std::string_view name);

// Removes from `parent` the tray image folders of this user whose process no longer runs. The
// folders of running processes (of this program or another on the runtime) stay, as does
// everything that only looks like one. Failures are ignored.
void remove_abandoned_tray_folders(const std::filesystem::path& parent);

}  // namespace trellis::gtk
