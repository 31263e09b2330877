/*
 * Fills the quoted placeholders in a page script with JSON string literals. The quotes are part of
 * what is searched for, because each literal brings its own; an unquoted placeholder stays as it
 * is.
 */
#include "page_scripts.h"

#include <nlohmann/json.hpp>

namespace trellis::gtk {
namespace {

void replace_all(std::string& text, std::string_view from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty, or the loop would not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string prepare_page_script(std::string_view script, std::string_view launch_key,
                                bool global_page_api) {
  std::string text(script);
  replace_all(text, "\"__TRELLIS_LAUNCH_KEY__\"", nlohmann::json(launch_key).dump());
  replace_all(text, "\"__TRELLIS_PLATFORM__\"", nlohmann::json(kPlatformName).dump());
  replace_all(text, "\"__TRELLIS_GLOBAL_API__\"", global_page_api ? "\"true\"" : "\"false\"");
  return text;
}

}  // namespace trellis::gtk
