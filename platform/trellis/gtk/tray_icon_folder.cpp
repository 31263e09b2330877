#include "tray_icon_folder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "trellis/error_text.h"
#include "trellis/glib_holders.h"
#include "window_icon.h"

namespace trellis::gtk {
namespace {

std::mutex folder_mutex;
std::optional<std::filesystem::path> folder;  // guarded by folder_mutex
unsigned counter = 0;                         // guarded by folder_mutex

constexpr std::string_view kFolderPrefix = "trellis-tray-";
// mkdtemp's part of the name.
constexpr std::size_t kUniqueLength = 6;

// A process that has ended. One of another user answers EPERM: it runs.
bool process_is_gone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

Result<std::filesystem::path> make_folder_in(const std::filesystem::path& parent) {
  std::string pattern =
      (parent / (std::string(kFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    return Error{"cannot make a folder for the tray icon in " + parent.string() + ": " +
                 trellis::error_text(errno)};
  }
  return std::filesystem::path(pattern);
}

// XDG_RUNTIME_DIR may name a folder that is gone or not ours (a stale variable after the session
// ended, `sudo -E`): the temporary folder is then the next best place.
Result<std::filesystem::path> private_folder() {
  if (folder) return *folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool has_runtime = runtime != nullptr && runtime[0] == '/';
  // Runs that were killed left their folders in either place.
  if (has_runtime) remove_abandoned_tray_folders(runtime);
  remove_abandoned_tray_folders(g_get_tmp_dir());
  Result<std::filesystem::path> made = Error{"XDG_RUNTIME_DIR is not set"};
  if (has_runtime) made = make_folder_in(runtime);
  if (!made) made = make_folder_in(g_get_tmp_dir());
  if (!made) return made.error();
  folder = made.value();
  return *folder;
}

std::string file_stem(std::string_view id) {
  std::string stem;
  for (char c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    stem += plain ? c : '_';
  }
  return stem.empty() ? "tray" : stem;
}

}  // namespace

std::optional<pid_t> tray_folder_owner(std::string_view name) {
  if (!name.starts_with(kFolderPrefix)) return std::nullopt;
  name.remove_prefix(kFolderPrefix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto digits = name.substr(0, dash);
  const auto unique = name.substr(dash + 1);
  // Process ids are at most 2^22 on Linux: seven digits, never led by a zero.
  if (digits.empty() || digits.size() > 7 || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return g_ascii_isdigit(c); })) {
    return std::nullopt;
  }
  if (unique.size() != kUniqueLength ||
      !std::all_of(unique.begin(), unique.end(), [](char c) { return g_ascii_isalnum(c); })) {
    return std::nullopt;
  }
  return static_cast<pid_t>(std::stol(std::string(digits)));
}

void remove_abandoned_tray_folders(const std::filesystem::path& parent) {
  std::error_code error;
  std::filesystem::directory_iterator entries(parent, error);
  if (error) return;
  for (const auto& entry : entries) {
    const auto owner = tray_folder_owner(entry.path().filename().string());
    if (!owner || !process_is_gone(*owner)) continue;
    // Only a folder of this user's: the temporary folder is shared with everyone.
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

Result<std::optional<std::filesystem::path>> write_tray_image(std::string_view tray_id,
                                                              const TrayImage& image) {
  auto pixbuf = pixbuf_from_rgba(image.rgba, image.width, image.height);
  if (!pixbuf) return Error{"the tray icon's pixels do not match its size"};
  std::lock_guard lock(folder_mutex);
  auto dir = private_folder();
  // A tray without its image still carries its menu, which is what the program needs of it.
  if (!dir) {
    std::fprintf(stderr, "trellis: the tray icon goes without its image: %s\n",
                 dir.error().message.c_str());
    return std::optional<std::filesystem::path>();
  }
  // A new name for each image: the indicator caches icons by name.
  const auto path = dir.value() / (file_stem(tray_id) + "-" + std::to_string(++counter) + ".png");
  glib::OwnedError error;
  if (!gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", error.out(), nullptr)) {
    std::fprintf(stderr, "trellis: the tray icon goes without its image: cannot write %s: %s\n",
                 path.c_str(), error ? error->message : "unknown error");
    return std::optional<std::filesystem::path>();
  }
  return std::optional<std::filesystem::path>(path);
}

void remove_tray_image_folder() {
  std::lock_guard lock(folder_mutex);
  if (!folder) return;
  std::error_code ignored;
  std::filesystem::remove_all(*folder, ignored);
  folder.reset();
}

}  // namespace trellis::gtk
