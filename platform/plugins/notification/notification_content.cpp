/*
 * Turns the JSON arguments of the notification commands into Content values and id lists, and
 * active notifications back into JSON. read_content is the base: read_batch applies it to each
 * list item and stops at the first that fails. Types are checked before a value is taken out, so
 * wrong input comes back as an Error with a sentence instead of a JSON exception. No state is kept
 * between calls.
 */
#include "notification_content.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "notification_limits.h"

namespace trellis::notification {
namespace {

using nlohmann::json;

// A member that must be text when present; null and absent give the empty text.
std::optional<std::string> optional_text(const json& object, const char* key) {
  // Two kinds of nothing are kept apart: {"body": null} gives the empty text, while {"body": 5}
  // gives nullopt, which read_content turns into an error.
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::string();
  if (!found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool is_icon_name(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '+';
  });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  // The size check must come first, since std::equal reads as many characters of the text as the
  // prefix has.
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// Accepts 7 and {"id": 7} alike. A fraction, even 7.0, is neither integer kind and gives nullopt.
std::optional<std::uint32_t> read_id(const json& value) {
  const json* number = &value;
  if (value.is_object()) {
    auto id = value.find("id");
    if (id == value.end()) return std::nullopt;
    number = &*id;
  }
  // The parser stores non-negative whole numbers as unsigned; the signed branch serves negative
  // ones and values built from signed integers in C++. 4294967295 is accepted, and 4294967296
  // falls through to nullopt.
  if (number->is_number_unsigned()) {
    const auto id = number->get<std::uint64_t>();
    if (id <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(id);
  } else if (number->is_number_integer()) {
    const auto id = number->get<std::int64_t>();
    if (id >= 0 && id <= std::numeric_limits<std::uint32_t>::max()) {
      return static_cast<std::uint32_t>(id);
    }
  }
  return std::nullopt;
}

}  // namespace

Result<Content> read_content(const json& args) {
  if (!args.is_object()) return Error{"A notification is described by an object."};
  auto options = args.find("options");
  // An "options" object replaces the outer one entirely: {"title": "A", "options": {"title": "B"}}
  // is titled B. If "options" is not an object, the outer members are read.
  const json& source = options != args.end() && options->is_object() ? *options : args;

  auto title = source.find("title");
  if (title == source.end() || !title->is_string()) {
    return Error{"A notification needs a title."};
  }
  Content content;
  content.title = cut_utf8(title->get<std::string>());

  auto body = optional_text(source, "body");
  if (!body) return Error{"A notification's body must be text."};
  // The cut comes before any markup escaping, so the text sent may be longer: a quote grows from
  // one byte to six.
  content.body = cut_utf8(std::move(*body));

  auto icon = optional_text(source, "icon");
  if (!icon) return Error{"A notification's icon must be text."};
  // An icon of the wrong type is an error, but text the desktop cannot use just gives no icon.
  content.icon = desktop_icon(*icon);

  auto tag = optional_text(source, "tag");
  if (!tag) return Error{"A notification's tag must be text."};
  content.tag = std::move(*tag);
  return content;
}

Result<std::vector<Content>> read_batch(const json& args) {
  auto list = args.is_object() ? args.find("notifications") : args.end();
  // The object test is repeated so that the iterator is compared and dereferenced only if it came
  // from find.
  if (!args.is_object() || list == args.end() || !list->is_array()) {
    return Error{"batch needs a list of notifications."};
  }
  std::vector<Content> contents;
  for (const json& item : *list) {
    auto content = read_content(item);
    if (!content) {
      // The size counts the items already read, so a failure in the third item finds 2 and reports
      // "Notification 3". Those read before it are discarded.
      return Error{"Notification " + std::to_string(contents.size() + 1) +
                   " of the batch: " + content.error().message};
    }
    contents.push_back(std::move(content.value()));
  }
  return contents;
}

Result<std::optional<std::vector<std::uint32_t>>> read_ids(const json& args) {
  if (args.is_null()) return std::optional<std::vector<std::uint32_t>>();
  if (!args.is_object()) return Error{"Notifications are named by a list of ids."};
  auto list = args.find("notifications");
  // No list means all notifications, whereas an empty list gives an empty vector and names none.
  // Callers must keep the two apart.
  if (list == args.end() || list->is_null()) return std::optional<std::vector<std::uint32_t>>();
  if (!list->is_array()) return Error{"Notifications are named by a list of ids."};
  std::vector<std::uint32_t> ids;
  for (const json& item : *list) {
    auto id = read_id(item);
    // One bad id refuses the whole list.
    if (!id) return Error{"A notification id is a whole number from 0 to 4294967295."};
    ids.push_back(*id);
  }
  return std::optional(std::move(ids));
}

std::string desktop_icon(std::string_view icon) {
  if (icon.starts_with('/') || starts_with_ignoring_case(icon, "file://") || is_icon_name(icon)) {
    return std::string(icon);
  }
  return {};
}

std::string escape_markup(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // Each input character is looked at once, so the ampersands added here are not escaped
      // again. Text that already holds "&lt;" becomes "&amp;lt;" and is displayed as it was
      // written.
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

json active_entry(std::uint32_t id, const Content& content) {
  json entry = {{"id", id}, {"title", content.title}, {"body", content.body}};
  // An empty tag means none, so the member is left out instead of being sent as empty text.
  if (!content.tag.empty()) entry["tag"] = content.tag;
  return entry;
}

}  // namespace trellis::notification
