#pragma once
// Reading a small file of the user's that might not be a plain file at all: a FIFO or a device
// put in its place must neither block the reader nor feed it without end.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace trellis {

// The whole content of `path` when it names a regular file (through symbolic links) of at most
// `limit` bytes. None when it cannot be opened or read, is anything but a regular file, or holds
// more than `limit` bytes. Never blocks on a FIFO.
std::optional<std::string> read_regular_file(
    const std::filesystem::path& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace trellis
