#pragma once
// Replacing a file's content all at once: a reader sees the old file or the new one, never a part.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "trellis/result.h"

namespace trellis {

struct AtomicWriteOptions {
  // The new file's mode; none gives 0666 less the process's umask, as a plain create would.
  std::optional<mode_t> mode = 0644;
};

// Creates the missing folders above `path` (0777 less the umask; folders that exist are fine),
// writes `content` to a fresh hidden file beside it, flushes it to the disk and renames it over
// `path`. On failure the temporary file is removed and `path` is left as it was. The errors are
// the system's (with its error number) or "failed to write whole buffer" / "failed to create
// whole tree".
Status write_file_atomically(const std::filesystem::path& path, std::string_view content,
                             const AtomicWriteOptions& options = {});

}  // namespace trellis
