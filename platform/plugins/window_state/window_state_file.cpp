/*
 * Turns the text of the window-state file into a map from label to geometry, and back. Reading
 * goes from read_saved_windows(), which bounds the file's size, to parse_saved_windows(), which
 * takes an entry whole or not at all. For writing, serialize_saved_windows() only builds the text;
 * storing it is left to the caller. Bad input shows up as fewer windows, not as an error.
 */
#include "window_state_file.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "trellis/regular_file.h"

namespace trellis::window_state {
namespace {

// Leaves `out` alone unless the key holds an integer that fits: 800.0 is a float and is refused,
// and 3000000000 is too large for a 32-bit int.
bool read_int(const nlohmann::json& object, const char* key, int& out) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return false;
  const auto value = it->get<std::int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

bool read_bool(const nlohmann::json& object, const char* key, bool& out) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

}  // namespace

SavedWindows parse_saved_windows(std::string_view text) {
  SavedWindows windows;
  const auto root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return windows;
  for (const auto& [label, entry] : root.items()) {
    if (!entry.is_object()) continue;
    SavedWindow saved;
    // All eight keys must be read; the chain stops at the first failure and the half-filled
    // `saved` is dropped.
    if (read_int(entry, "width", saved.width) && read_int(entry, "height", saved.height) &&
        read_int(entry, "x", saved.x) && read_int(entry, "y", saved.y) &&
        read_bool(entry, "maximized", saved.maximized) &&
        read_bool(entry, "visible", saved.visible) &&
        read_bool(entry, "decorated", saved.decorated) &&
        read_bool(entry, "fullscreen", saved.fullscreen)) {
      windows.emplace(label, saved);
    }
  }
  return windows;
}

SavedWindows read_saved_windows(const std::filesystem::path& path) {
  const auto text = read_regular_file(path, kMaxFileSize);
  if (!text) return {};
  return parse_saved_windows(*text);
}

std::string serialize_saved_windows(const SavedWindows& windows) {
  nlohmann::json root = nlohmann::json::object();
  for (const auto& [label, saved] : windows) {
    root[label] = {{"width", saved.width},
                   {"height", saved.height},
                   {"x", saved.x},
                   {"y", saved.y},
                   {"maximized", saved.maximized},
                   {"visible", saved.visible},
                   {"decorated", saved.decorated},
                   {"fullscreen", saved.fullscreen}};
  }
  // A label that is not valid UTF-8 gets replacement characters; the default handler would throw.
  return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace trellis::window_state
