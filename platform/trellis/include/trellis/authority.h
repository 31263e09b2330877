#pragma once
// Permission manifests and the resolved command grants that decide which page may call which
// command.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace whatwg {
class Url;
class UrlPattern;
}  // namespace whatwg

namespace trellis {

struct PermissionEntry {
  std::string permission_id;
  std::optional<std::string> description;
  std::vector<std::string> allow_commands;
  std::vector<std::string> deny_commands;
  std::optional<std::vector<nlohmann::json>> scope_allow;
  std::optional<std::vector<nlohmann::json>> scope_deny;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> entry_version;
};

struct PermissionGroup {
  std::string set_id;
  std::string description;
  std::vector<std::string> members;  // stored order
};

struct PermissionManifest {
  std::optional<PermissionGroup> default_set;
  std::map<std::string, PermissionEntry> entries;  // std::string's < is byte order
  std::map<std::string, PermissionGroup> named_sets;
  std::optional<nlohmann::json> scope_schema;
};

using Manifests = std::map<std::string, PermissionManifest>;

// A wildcard pattern over a whole window or web-view label: '*' any run, '?' one byte.
class LabelPattern {
 public:
  explicit LabelPattern(std::string pattern) : pattern_(std::move(pattern)) {}
  bool matches(std::string_view label) const;
  const std::string& text() const { return pattern_; }

 private:
  std::string pattern_;
};

struct RemoteOriginPattern {
  std::string pattern_text;
  std::shared_ptr<const whatwg::UrlPattern> compiled;
};

struct CommandGrant {
  enum class Context : std::uint8_t { Local, Remote };
  std::optional<std::uint64_t> scope_key;
  std::vector<LabelPattern> window_patterns;
  std::vector<LabelPattern> webview_patterns;
  Context context = Context::Local;
  std::optional<RemoteOriginPattern> remote;  // set exactly when context is Remote
};

using CommandGrantTable = std::map<std::string, std::vector<CommandGrant>>;

// Who is calling: the labels of the calling window and web view, and the address of the page
// that sent the call.
struct Caller {
  std::string_view window_label;
  std::string_view webview_label;
  const whatwg::Url* page_url = nullptr;
};

struct Authority {
  Manifests manifests;
  CommandGrantTable allowed_commands;
  CommandGrantTable denied_commands;
  std::map<std::uint64_t, std::vector<nlohmann::json>> command_scopes;
  std::map<std::string, std::vector<nlohmann::json>> global_scopes;
  bool check_local_calls = false;

  // True when the command key may be carried out for the caller. Commands that the program itself
  // handles (bare keys) from a local page pass without a grant unless check_local_calls is set.
  bool allows(std::string_view command_key, const Caller& caller) const;
};

// The refusal text for a command without a fitting grant.
std::string not_allowed_message(std::string_view command_key);

}  // namespace trellis
