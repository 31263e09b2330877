#pragma once
// Replacing a file's content all at once: a reader sees the old file or the new one, never a part.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "trellis/result.h"

namespace trellis {

// Writes `content` to a new file in the same folder (creating the folder when missing), then
// renames it over `path`. On failure the temporary file is removed and `path` is left as it was.
Status write_file_atomically(const std::filesystem::path& path, std::string_view content,
                             mode_t mode = 0644);

}  // namespace trellis
