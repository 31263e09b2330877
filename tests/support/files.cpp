/*
 * Moves whole files between disk and strings in binary mode, and lists a folder in an order that
 * does not depend on the file system.
 */
#include "test_support/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace test_support {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, std::string_view bytes,
                std::optional<int> mode) {
  // A bare name such as "a.txt" has no parent path, so there is no folder to make.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  // The temporary stream is closed by now, so even a read-only mode cannot block the write; chmod
  // also ignores the umask.
  if (mode) chmod(path.c_str(), static_cast<mode_t>(*mode));
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
