#include "context/command_grants.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "context/permission_manifests.h"

namespace quenlodar::context {
namespace {

constexpr PermissionRef kLocalPermissions[] = {
    {"core", "default"},
    {"notification", "default"},
    {"core:window", "allow-set-badge-count"},
    {kAppManifestKey, "allow-get-settings"},
    {kAppManifestKey, "allow-open-server"},
    {kAppManifestKey, "allow-set-server"},
};
constexpr PermissionRef kRemotePermissions[] = {
    {"notification", "default"},
    {"core:window", "allow-set-badge-count"},
};
constexpr std::string_view kRemoteUrls[] = {PRODUCTION_URL, REMOTE_DOMAIN_PATTERN};

constexpr Capability kCapabilities[] = {
    {kLocalPermissions, kMainWindowLabel, {}},
    {kRemotePermissions, kMainWindowLabel, kRemoteUrls},
};

[[noreturn]] void unknown_permission(std::string_view manifest, std::string_view id) {
  std::fprintf(stderr, "unknown permission %.*s:%.*s\n", static_cast<int>(manifest.size()),
               manifest.data(), static_cast<int>(id.size()), id.data());
  std::abort();
}

struct Commands {
  std::set<std::string> allowed, denied;  // command keys
};

class Resolver {
 public:
  explicit Resolver(const trellis::Manifests& manifests) : manifests_(manifests) {}

  void add(std::string_view manifest_key, std::string_view id, Commands& out) {
    auto manifest = manifests_.find(std::string(manifest_key));
    if (manifest == manifests_.end()) unknown_permission(manifest_key, id);
    if (id == "default") {
      add_set(manifest->first, manifest->second, out);
      return;
    }
    auto entry = manifest->second.entries.find(std::string(id));
    if (entry == manifest->second.entries.end()) unknown_permission(manifest_key, id);
    for (const auto& command : entry->second.allow_commands) {
      out.allowed.insert(command_key(manifest->first, command));
    }
    for (const auto& command : entry->second.deny_commands) {
      out.denied.insert(command_key(manifest->first, command));
    }
  }

 private:
  // A member is an entry of the same manifest, or "<manifest key>:<id>" of another manifest.
  void add_set(const std::string& key, const trellis::PermissionManifest& manifest, Commands& out) {
    if (!manifest.default_set) unknown_permission(key, "default");
    if (!visited_sets_.insert(key).second) return;
    for (const std::string& member : manifest.default_set->members) {
      auto colon = member.rfind(':');
      if (colon == std::string::npos) {
        add(key, member, out);
      } else {
        add(std::string_view(member).substr(0, colon), std::string_view(member).substr(colon + 1),
            out);
      }
    }
  }

  const trellis::Manifests& manifests_;
  std::set<std::string> visited_sets_;
};

trellis::CommandGrant make_grant(const Capability& capability,
                                 std::optional<std::string_view> remote_url) {
  trellis::CommandGrant grant;
  grant.window_patterns.emplace_back(std::string(capability.window));
  if (remote_url) {
    grant.context = trellis::CommandGrant::Context::Remote;
    // The compiled pattern stays empty until whatwg::UrlPattern exists.
    grant.remote = trellis::RemoteOriginPattern{std::string(*remote_url), nullptr};
  }
  return grant;
}

void add_grants(trellis::CommandGrantTable& table, const std::set<std::string>& keys,
                const Capability& capability) {
  for (const std::string& key : keys) {
    auto& grants = table[key];
    if (capability.remote_urls.empty()) {
      grants.push_back(make_grant(capability, std::nullopt));
    } else {
      for (std::string_view url : capability.remote_urls)
        grants.push_back(make_grant(capability, url));
    }
  }
}

}  // namespace

std::span<const Capability> app_capabilities() {
  return kCapabilities;
}

std::string command_key(std::string_view manifest_key, std::string_view command) {
  if (manifest_key == kAppManifestKey) return std::string(command);
  if (manifest_key.starts_with("core:")) manifest_key.remove_prefix(5);
  std::string key = "plugin:";
  key += manifest_key;
  key += '|';
  key += command;
  return key;
}

ResolvedGrants resolve_command_grants(const trellis::Manifests& manifests,
                                      std::span<const Capability> capabilities) {
  ResolvedGrants resolved;
  for (const Capability& capability : capabilities) {
    Resolver resolver(manifests);
    Commands commands;
    for (const PermissionRef& permission : capability.permissions) {
      resolver.add(permission.manifest, permission.id, commands);
    }
    add_grants(resolved.allowed, commands.allowed, capability);
    add_grants(resolved.denied, commands.denied, capability);
  }
  return resolved;
}

}  // namespace quenlodar::context
