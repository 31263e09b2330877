#pragma once
// Replacing a file's content all at once: a reader sees the old file or the new one, never a part.

#include <sys/types.h>

#include <chrono>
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
// writes `content` to a fresh hidden file ".NAME.<8 letters or digits>" beside the file that
// atomic_write_target names, flushes it to the disk and renames it over that file. On failure the
// temporary file is removed and the file is left as it was. The errors are the system's (with its
// error number) or "failed to write whole buffer" / "failed to create whole tree".
Status write_file_atomically(const std::filesystem::path& path, std::string_view content,
                             const AtomicWriteOptions& options = {});

// The file that a write of `path` replaces. A symbolic link stays a link (a configuration kept in
// a dotfiles folder): the write goes to the end of its chain of links (relative links read from
// their own folder), and makes that file when it does not exist. A link that ends at anything but
// a regular file (a device, a FIFO, a folder) or goes round in a loop is replaced itself, as any
// other odd file at `path` is. `path` when it is no link.
std::filesystem::path atomic_write_target(const std::filesystem::path& path);

// Whether `name` is one that write_file_atomically gives its temporary files for `file_name`.
bool is_atomic_temporary_name(std::string_view name, std::string_view file_name);

// How long a temporary file may go unchanged before it counts as left by a write that never
// finished. A write takes milliseconds; a minute leaves room for a slow disk.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// Removes the temporary files that writes of `path` left behind when their process was killed
// before the rename: the regular files beside atomic_write_target(path) that carry a temporary's
// name and were last changed at least `age` ago. A write in progress, in this process or another,
// is younger and stays. Failures are ignored.
void remove_stale_temporaries(const std::filesystem::path& path,
                              std::chrono::seconds age = kStaleTemporaryAge);

}  // namespace trellis
