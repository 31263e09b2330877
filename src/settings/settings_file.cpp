#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

#include "settings/settings_json.h"
#include "settings/unique_fd.h"
#include "trellis/regular_file.h"

namespace quenlodar {
namespace {

constexpr const char* kFileName = "settings.json";

bool is_folder(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p with mode 0777 less the umask; a folder that exists, or appears meanwhile, is fine.
std::optional<IoError> create_folders(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  if (::mkdir(path.c_str(), 0777) == 0) return std::nullopt;
  const int first_error = errno;
  if (first_error != ENOENT) {
    if (is_folder(path)) return std::nullopt;
    return IoError::from_errno(first_error);
  }
  const auto parent = path.parent_path();
  if (parent == path) return IoError::other("failed to create whole tree");
  if (auto error = create_folders(parent)) return error;
  if (::mkdir(path.c_str(), 0777) == 0) return std::nullopt;
  const int second_error = errno;
  if (is_folder(path)) return std::nullopt;
  return IoError::from_errno(second_error);
}

std::optional<IoError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return IoError::from_errno(errno);
    }
    if (written == 0) return IoError::other("failed to write whole buffer");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

std::string random_suffix() {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint8_t bytes[8];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Only uniqueness matters (O_EXCL guards it), so the clock will do.
    auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (auto& byte : bytes) {
      byte = static_cast<std::uint8_t>(ticks);
      ticks = (ticks >> 8) | (ticks << 56);
    }
  }
  std::string suffix;
  for (auto byte : bytes) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

// A new file in `folder` that nobody else has opened, with the mode 0666 less the umask.
std::optional<IoError> create_temporary(const std::filesystem::path& folder,
                                        std::filesystem::path& path, UniqueFd& fd) {
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    path = folder / ("." + std::string(kFileName) + "." + random_suffix());
    const int opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    if (opened >= 0) {
      fd = UniqueFd(opened);
      return std::nullopt;
    }
    if (error != EEXIST) return IoError::from_errno(error);
  }
  return IoError::from_errno(EEXIST);
}

std::optional<IoError> replace_content(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary;
  UniqueFd fd;
  if (auto error = create_temporary(path.parent_path(), temporary, fd)) return error;
  std::optional<IoError> error = write_all(fd.get(), bytes);
  if (fd.close() != 0 && !error) error = IoError::from_errno(errno);
  if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = IoError::from_errno(errno);
  if (error) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

std::optional<std::filesystem::path> settings_file_path(const trellis::PathResolver& paths) {
  auto folder = paths.app_config_dir();
  if (!folder) return std::nullopt;
  return *folder / kFileName;
}

IoError no_config_folder_error() {
  return IoError::other("no config folder on this system");
}

std::optional<IoError> save_settings(const trellis::PathResolver& paths, const Settings& settings) {
  const auto path = settings_file_path(paths);
  if (!path) return no_config_folder_error();
  if (auto error = create_folders(path->parent_path())) return error;
  std::string buffer;
  buffer.reserve(128);
  write_settings_json(settings, buffer);
  return replace_content(*path, buffer);
}

Settings load_settings(const trellis::PathResolver& paths) {
  const auto path = settings_file_path(paths);
  if (!path) return Settings{};
  // Only a regular file is read: a FIFO would block the start, /dev/zero would never end.
  const auto text = trellis::read_regular_file(*path);
  if (!text) return Settings{};
  return read_settings_json(*text).value_or(Settings{});
}

}  // namespace quenlodar
