/*
 * Builds the permission manifests from the plain tables: each command yields an allowing and a
 * denying entry, and a default set is copied without a check that its members exist. The opener's
 * extra entry follows after the loop, since the command rule cannot produce it.
 */
#include "context/permission_manifests.h"

#include <algorithm>

#include "permission_manifest_data.h"

namespace quenlodar::context {
namespace {

// The opener's one entry outside the command rule: no command, four URL scopes.
trellis::PermissionEntry opener_default_urls() {
  trellis::PermissionEntry entry;
  entry.permission_id = "allow-default-urls";
  // The scope list is optional and has to exist before the loop can append to it.
  entry.scope_allow.emplace();
  for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"}) {
    entry.scope_allow->push_back(nlohmann::json{{"url", url}});
  }
  return entry;
}

}  // namespace

std::string permission_id(std::string_view prefix, std::string_view command) {
  std::string id(prefix);
  id += command;
  // Starts behind the prefix, so only the command changes: "allow-" and "set_badge_count" give
  // "allow-set-badge-count".
  std::replace(id.begin() + static_cast<std::ptrdiff_t>(prefix.size()), id.end(), '_', '-');
  return id;
}

void add_command_entries(trellis::PermissionManifest& manifest,
                         std::span<const std::string_view> commands) {
  for (std::string_view command : commands) {
    trellis::PermissionEntry allow;
    allow.permission_id = permission_id("allow-", command);
    allow.allow_commands.emplace_back(command);
    trellis::PermissionEntry deny;
    deny.permission_id = permission_id("deny-", command);
    deny.deny_commands.emplace_back(command);
    manifest.entries.emplace(allow.permission_id, std::move(allow));
    manifest.entries.emplace(deny.permission_id, std::move(deny));
  }
}

trellis::Manifests make_permission_manifests() {
  trellis::Manifests manifests;
  for (const ManifestData& data : manifest_data()) {
    trellis::PermissionManifest manifest;
    add_command_entries(manifest, data.commands);
    if (data.has_default_set) {
      manifest.default_set = trellis::PermissionGroup{
          "default", "", {data.default_set.begin(), data.default_set.end()}};
    }
    manifests.emplace(data.key, std::move(manifest));
  }
  auto default_urls = opener_default_urls();
  // The tables must contain "opener", because at() throws for a missing key.
  manifests.at("opener").entries.emplace(default_urls.permission_id, std::move(default_urls));
  return manifests;
}

}  // namespace quenlodar::context
