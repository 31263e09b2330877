#include "tray_icon_folder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "gobject_ptr.h"
#include "window_icon.h"

namespace trellis::gtk {
namespace {

std::mutex folder_mutex;
std::optional<std::filesystem::path> folder;  // guarded by folder_mutex
unsigned counter = 0;                         // guarded by folder_mutex

Result<std::filesystem::path> private_folder() {
  if (folder) return *folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path parent =
      runtime != nullptr && runtime[0] == '/' ? runtime : g_get_tmp_dir();
  std::string pattern = (parent / "trellis-tray-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    return Error{"cannot make a folder for the tray icon in " + parent.string() + ": " +
                 std::strerror(errno)};
  }
  folder = pattern;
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

Result<std::filesystem::path> write_tray_image(std::string_view tray_id, const TrayImage& image) {
  auto pixbuf = pixbuf_from_rgba(image.rgba, image.width, image.height);
  if (!pixbuf) return Error{"the tray icon's pixels do not match its size"};
  std::lock_guard lock(folder_mutex);
  auto dir = private_folder();
  if (!dir) return dir.error();
  // A new name for each image: the indicator caches icons by name.
  const auto path = dir.value() / (file_stem(tray_id) + "-" + std::to_string(++counter) + ".png");
  GError* error = nullptr;
  if (!gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", &error, nullptr)) {
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return Error{"cannot write the tray icon: " + message};
  }
  return path;
}

void remove_tray_image_folder() {
  std::lock_guard lock(folder_mutex);
  if (!folder) return;
  std::error_code ignored;
  std::filesystem::remove_all(*folder, ignored);
  folder.reset();
}

}  // namespace trellis::gtk
