/*
 * Replaces a file's content in one step, so that a reader sees either the old content or the new.
 * write_file_atomically() makes the parent folders, finds the real target behind symbolic links,
 * fills a temporary file in the target's folder and renames it over the target. A process killed
 * in between leaves the temporary behind, and remove_stale_temporaries() finds it later by its
 * name. The two sides therefore depend on one name format, built by temporary_name() and
 * recognized by is_atomic_temporary_name(), and on the same link resolution.
 */
#include "trellis/atomic_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "unique_fd.h"

namespace trellis {
namespace {

// stat() follows links, so a link to a folder counts as a folder.
bool is_folder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p with mode 0777 less the umask; a folder that exists, or appears meanwhile, is fine.
Status create_folders(const std::filesystem::path& path) {
  // The parent of a bare file name is empty: there is nothing to create.
  if (path.empty()) return {};
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  // Kept at once, because the stat() in is_folder() may overwrite errno.
  const int first_error = errno;
  if (first_error != ENOENT) {
    if (is_folder(path)) return {};
    return Error::from_errno(first_error);
  }
  // ENOENT means that a parent is missing. For a/b/c where only a exists, the recursion makes a/b
  // and the second mkdir makes c. The root is its own parent, which is where the recursion must
  // stop.
  const auto parent = path.parent_path();
  if (parent == path) return Error{"failed to create whole tree"};
  if (Status made = create_folders(parent); !made) return made;
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  const int second_error = errno;
  if (is_folder(path)) return {};
  return Error::from_errno(second_error);
}

// write() may take only part of the bytes, so the loop goes on with the rest. A signal means
// another try; a result of 0 is an error, since repeating it might never end.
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

// Used both to make names and to recognize them.
constexpr std::size_t kSuffixLength = 8;

std::string random_suffix() {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint8_t bytes[kSuffixLength];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Only uniqueness matters (O_EXCL guards it), so the clock will do.
    auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Takes the lowest byte, then rotates by 8 bits: 0x0102030405060708 gives 08, 07 and so on
    // down to 01.
    for (auto& byte : bytes) {
      byte = static_cast<std::uint8_t>(ticks);
      ticks = (ticks >> 8) | (ticks << 56);
    }
  }
  std::string suffix;
  // The size less the terminating NUL is 62, so the suffix holds only ASCII letters and digits, as
  // is_atomic_temporary_name() expects.
  for (auto byte : bytes) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

std::string temporary_name(const std::filesystem::path& path) {
  return "." + path.filename().string() + "." + random_suffix();
}

// The text of the symbolic link at `path`; none when it cannot be read.
std::optional<std::filesystem::path> link_text(const std::filesystem::path& path) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length < 0) return std::nullopt;
    // readlink() does not say that it cut the text, so a completely filled buffer counts as cut
    // and is doubled: 256, then 512.
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return std::filesystem::path(text);
    }
    text.resize(text.size() * 2);
  }
}

// A new file beside `path` that nobody else has opened, created with `mode` less the umask.
Status create_temporary(const std::filesystem::path& path, mode_t mode,
                        std::filesystem::path& temporary, UniqueFd& fd) {
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = path.parent_path() / temporary_name(path);
    const int opened = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    const int error = errno;
    if (opened >= 0) {
      fd.reset(opened);
      return {};
    }
    // A taken name is worth another random one; any other error would only repeat.
    if (error != EEXIST) return Error::from_errno(error);
  }
  return Error::from_errno(EEXIST);
}

}  // namespace

// Follows links by hand, so that the rename replaces the file a link leads to and leaves the link
// in place. If the chain ends at something other than a regular file, `path` itself is the target.
std::filesystem::path atomic_write_target(const std::filesystem::path& path) {
  // As many links as the system follows in one path before it gives up with ELOOP.
  constexpr int kMaxLinks = 40;
  std::filesystem::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    // Nothing there (a dangling link's target): the file is made there. Any other failure is
    // reported by the write in that place.
    if (::lstat(current.c_str(), &info) != 0) return current;
    if (!S_ISLNK(info.st_mode)) return S_ISREG(info.st_mode) ? current : path;
    const auto text = link_text(current);
    if (!text) return current;
    // A relative link counts from the link's own folder: /a/conf holding ../b/conf leads to
    // /a/../b/conf.
    current = text->is_absolute() ? *text : current.parent_path() / *text;
  }
  return path;  // a loop
}

bool is_atomic_temporary_name(std::string_view name, std::string_view file_name) {
  const std::size_t prefix = 1 + file_name.size() + 1;
  // For "state.json" the prefix is 12 characters and the whole name 20, as in
  // ".state.json.aB3dE6gH". The length is tested first, which keeps the indexing after it in
  // range.
  if (name.size() != prefix + kSuffixLength || name[0] != '.' ||
      name.substr(1, file_name.size()) != file_name || name[prefix - 1] != '.') {
    return false;
  }
  const auto suffix = name.substr(prefix);
  return std::all_of(suffix.begin(), suffix.end(), [](char c) { return g_ascii_isalnum(c); });
}

void remove_stale_temporaries(const std::filesystem::path& path, std::chrono::seconds age) {
  const auto target = atomic_write_target(path);
  const std::string file_name = target.filename().string();
  std::error_code error;
  std::filesystem::directory_iterator entries(target.parent_path(), error);
  if (error) return;
  const auto now = std::chrono::system_clock::now();
  for (const auto& entry : entries) {
    if (!is_atomic_temporary_name(entry.path().filename().string(), file_name)) continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const auto changed = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
    // A younger file may belong to a write still in progress, so it stays.
    if (now - changed >= age) ::unlink(entry.path().c_str());
  }
}

Status write_file_atomically(const std::filesystem::path& path, std::string_view content,
                             const AtomicWriteOptions& options) {
  if (Status made = create_folders(path.parent_path()); !made) return made;
  const std::filesystem::path target = atomic_write_target(path);
  std::filesystem::path temporary;
  UniqueFd fd;
  if (Status created = create_temporary(target, options.mode.value_or(0666), temporary, fd);
      !created) {
    return created;
  }
  Status status;
  // open() takes the umask off the mode: 0666 under umask 022 gives 0644. An explicit mode is
  // therefore set again in full.
  if (options.mode && ::fchmod(fd.get(), *options.mode) != 0) status = Error::from_errno(errno);
  if (status) status = write_all(fd.get(), content);
  // The content must reach the disk before the rename, or a crash could leave the target's name on
  // an incomplete file.
  if (status && ::fsync(fd.get()) != 0) status = Error::from_errno(errno);
  // The close stands first in the condition so that it runs after a failure too; the earlier error
  // is the one kept.
  if (fd.close() != 0 && status) status = Error::from_errno(errno);
  if (status && ::rename(temporary.c_str(), target.c_str()) != 0) {
    status = Error::from_errno(errno);
  }
  if (!status) ::unlink(temporary.c_str());
  return status;
}

}  // namespace trellis
