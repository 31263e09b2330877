#include "trellis/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "unique_fd.h"

namespace trellis {
namespace {

bool is_folder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p with mode 0777 less the umask; a folder that exists, or appears meanwhile, is fine.
Status create_folders(const std::filesystem::path& path) {
  if (path.empty()) return {};
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  const int first_error = errno;
  if (first_error != ENOENT) {
    if (is_folder(path)) return {};
    return Error::from_errno(first_error);
  }
  const auto parent = path.parent_path();
  if (parent == path) return Error{"failed to create whole tree"};
  if (Status made = create_folders(parent); !made) return made;
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  const int second_error = errno;
  if (is_folder(path)) return {};
  return Error::from_errno(second_error);
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Error::from_errno(errno);
    }
    if (written == 0) return Error{"failed to write whole buffer"};
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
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

// A new file beside `path` that nobody else has opened, created with `mode` less the umask.
Status create_temporary(const std::filesystem::path& path, mode_t mode,
                        std::filesystem::path& temporary, UniqueFd& fd) {
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = path.parent_path() / ("." + path.filename().string() + "." + random_suffix());
    const int opened = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    const int error = errno;
    if (opened >= 0) {
      fd.reset(opened);
      return {};
    }
    if (error != EEXIST) return Error::from_errno(error);
  }
  return Error::from_errno(EEXIST);
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& path, std::string_view content,
                             const AtomicWriteOptions& options) {
  if (Status made = create_folders(path.parent_path()); !made) return made;
  std::filesystem::path temporary;
  UniqueFd fd;
  if (Status created = create_temporary(path, options.mode.value_or(0666), temporary, fd);
      !created) {
    return created;
  }
  Status status;
  if (options.mode && ::fchmod(fd.get(), *options.mode) != 0) status = Error::from_errno(errno);
  if (status) status = write_all(fd.get(), content);
  if (status && ::fsync(fd.get()) != 0) status = Error::from_errno(errno);
  if (fd.close() != 0 && status) status = Error::from_errno(errno);
  if (status && ::rename(temporary.c_str(), path.c_str()) != 0) status = Error::from_errno(errno);
  if (!status) ::unlink(temporary.c_str());
  return status;
}

}  // namespace trellis
