/*
 * Decides whether a caller may run a command. Authority::allows() looks the command up in the
 * denied table, then in the allowed table, and falls back to a default for the program's own
 * commands. In either table a grant fits when a label pattern matches and its context, local or
 * remote, suits the calling page. Nothing is changed on the way, so the answer depends only on the
 * tables, the flag and the caller.
 */
#include "trellis/authority.h"

#include <algorithm>

#include "trellis/local_origin.h"
#include "whatwg/url.h"
#include "whatwg/url_pattern.h"

namespace trellis {
namespace {

// The program's own commands have bare keys; the framework's and the plugins' start "plugin:".
bool is_bare_key(std::string_view command_key) {
  return !command_key.starts_with("plugin:");
}

// An empty list matches no label.
bool any_matches(const std::vector<LabelPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const LabelPattern& pattern) { return pattern.matches(label); });
}

// Whether a remote page's URL matches the grant's pattern; a pattern never compiled fits no page.
bool remote_pattern_matches(const RemoteOriginPattern& pattern, const whatwg::Url& page) {
  return pattern.compiled != nullptr && pattern.compiled->test(page);
}

bool context_fits(const CommandGrant& grant, const Caller& caller, bool local_page) {
  // Without a page URL no grant fits, and allows() ends in a refusal.
  if (caller.page_url == nullptr) return false;
  switch (grant.context) {
    case CommandGrant::Context::Local:
      return local_page;
    case CommandGrant::Context::Remote:
      return !local_page && grant.remote && remote_pattern_matches(*grant.remote, *caller.page_url);
  }
  return false;
}

bool grant_fits(const CommandGrant& grant, const Caller& caller, bool local_page) {
  // One match is enough, on the webview's label or on the window's.
  bool label_fits = any_matches(grant.webview_patterns, caller.webview_label) ||
                    any_matches(grant.window_patterns, caller.window_label);
  return label_fits && context_fits(grant, caller, local_page);
}

bool table_fits(const CommandGrantTable& table, std::string_view command_key, const Caller& caller,
                bool local_page) {
  auto found = table.find(std::string(command_key));
  if (found == table.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(), [&](const CommandGrant& grant) {
    return grant_fits(grant, caller, local_page);
  });
}

}  // namespace

std::string not_allowed_message(std::string_view command_key) {
  std::string message = "Command ";
  message += command_key;
  message += " not allowed by ACL";
  return message;
}

// The order matters: a fitting denial wins over any fitting grant.
bool Authority::allows(std::string_view command_key, const Caller& caller) const {
  bool local_page = caller.page_url != nullptr && is_local_page(*caller.page_url);
  if (table_fits(denied_commands, command_key, caller, local_page)) return false;
  if (table_fits(allowed_commands, command_key, caller, local_page)) return true;
  // With no grants and `check_local_calls` off, a local page may call "save" but not
  // "plugin:window|close", which needs a grant.
  return local_page && !check_local_calls && is_bare_key(command_key);
}

}  // namespace trellis
