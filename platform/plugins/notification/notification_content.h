#pragma once
// What a page asks the notification commands for, read from their JSON arguments. No GLib here:
// the rules are plain functions over JSON and text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "trellis/result.h"

namespace trellis::notification {

// One notification as a page describes it. `icon` is already in the form the desktop takes.
struct Content {
  std::string title;
  std::string body;
  std::string icon;
  std::string tag;  // empty: none
};

// Reads {title, body?, icon?, tag?}, given directly or under "options". The title is required;
// every other member is text, null or absent. Title and body are cut to kMaxTextBytes.
Result<Content> read_content(const nlohmann::json& args);

// Reads the list under "notifications" of batch.
Result<std::vector<Content>> read_batch(const nlohmann::json& args);

// Reads the ids that cancel and remove_active name under "notifications": numbers, or objects
// with a numeric "id". None when the list is absent or null: every notification is meant.
Result<std::optional<std::vector<std::uint32_t>>> read_ids(const nlohmann::json& args);

// The desktop's app_icon for a page's icon: an absolute file path, a file: URI or an icon-theme
// name passes unchanged; anything else (web addresses above all, which are never fetched) gives
// the empty text, no icon.
std::string desktop_icon(std::string_view icon);

// Text made safe for a server that reads the body as markup: & < > ' " become entities.
std::string escape_markup(std::string_view text);

// An entry of get_active's answer.
nlohmann::json active_entry(std::uint32_t id, const Content& content);

}  // namespace trellis::notification
