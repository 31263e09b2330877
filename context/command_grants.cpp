/*
 * Turns capabilities into two tables, allowed and denied, from command keys to the grants that
 * apply to them. For each capability a new Resolver expands the permissions into sets of keys,
 * following default sets from manifest to manifest; the URL texts are compiled, and each key then
 * gets one grant per URL, or a single local one. Both tables are filled alike, and nothing here
 * weighs a denial against an allowance.
 */
#include "context/command_grants.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "context/permission_manifests.h"
#include "trellis/fatal.h"
#include "whatwg/url_pattern.h"

namespace quenlodar::context {
namespace {

// "core" brings in the default sets of nine "core:" groups. The badge count is named separately
// because the default set of "core:window" does not hold it.
constexpr PermissionRef kLocalPermissions[] = {
    {"core", "default"},
    {"notification", "default"},
    {"core:window", "allow-set-badge-count"},
    {kAppManifestKey, "allow-get-settings"},
    {kAppManifestKey, "allow-open-server"},
    {kAppManifestKey, "allow-set-server"},
};
// Remote pages get neither the core default set nor any of the program's own commands.
constexpr PermissionRef kRemotePermissions[] = {
    {"notification", "default"},
    {"core:window", "allow-set-badge-count"},
};
constexpr std::string_view kRemoteUrls[] = {PRODUCTION_URL, REMOTE_DOMAIN_PATTERN};

constexpr Capability kCapabilities[] = {
    {kLocalPermissions, kMainWindow, {}},
    {kRemotePermissions, kMainWindow, kRemoteUrls},
};

[[noreturn]] void unknown_permission(std::string_view manifest, std::string_view id) {
  trellis::fatal("unknown permission " + std::string(manifest) + ":" + std::string(id));
}

[[noreturn]] void invalid_remote_pattern(std::string_view text, const std::string& error) {
  trellis::fatal("invalid remote origin pattern \"" + std::string(text) + "\": " + error);
}

// Sets, so a command reached through two permissions of a capability is granted only once.
struct Commands {
  std::set<std::string> allowed, denied;  // command keys
};

// Expands permissions into command keys. One instance serves one capability: it remembers which
// default sets it has expanded, so sharing it would leave a set out of the second capability's
// commands.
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
    // Marked before its members are walked, so sets that name each other cannot recurse for ever,
    // and a set reached twice is expanded once.
    if (!visited_sets_.insert(key).second) return;
    for (const std::string& member : manifest.default_set->members) {
      // The last colon is the divider because manifest keys hold colons too: "core:path:default"
      // splits into "core:path" and "default".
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
                                 const trellis::RemoteOriginPattern* remote) {
  trellis::CommandGrant grant;
  grant.window_patterns.emplace_back(std::string(capability.window));
  if (remote != nullptr) {
    grant.context = trellis::CommandGrant::Context::Remote;
    grant.remote = *remote;
  }
  return grant;
}

// `remotes` holds the capability's compiled URL patterns; empty for local pages.
void add_grants(trellis::CommandGrantTable& table, const std::set<std::string>& keys,
                const Capability& capability,
                const std::vector<trellis::RemoteOriginPattern>& remotes) {
  for (const std::string& key : keys) {
    // Indexing creates the list on first use and later capabilities append to it.
    // "plugin:window|set_badge_count" thus ends with one local grant and two remote ones, one for
    // each URL.
    auto& grants = table[key];
    if (remotes.empty()) {
      grants.push_back(make_grant(capability, nullptr));
    } else {
      for (const trellis::RemoteOriginPattern& remote : remotes)
        grants.push_back(make_grant(capability, &remote));
    }
  }
}

}  // namespace

std::span<const Capability> app_capabilities() {
  return kCapabilities;
}

std::string command_key(std::string_view manifest_key, std::string_view command) {
  // "core:window" with "set_badge_count" gives "plugin:window|set_badge_count"; "get_settings" of
  // the program's own manifest stays as it is.
  if (manifest_key == kAppManifestKey) return std::string(command);
  if (manifest_key.starts_with("core:")) manifest_key.remove_prefix(5);
  std::string key = "plugin:";
  key += manifest_key;
  key += '|';
  key += command;
  return key;
}

trellis::RemoteOriginPattern make_remote_origin_pattern(std::string_view text) {
  whatwg::Expected<whatwg::UrlPatternInit> init =
      whatwg::UrlPattern::parse_constructor_string(text);
  if (!init) invalid_remote_pattern(text, init.error());
  // Without a protocol the pattern would match pages of every origin.
  if (!init->protocol) invalid_remote_pattern(text, "it names no protocol");
  // An empty pattern matches only an empty component, so without the wildcard a page with a query
  // or a fragment would fall outside the grant.
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  // A lone "/" would cover the root page only; the wildcard extends the grant to every path of the
  // origin.
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  whatwg::Expected<whatwg::UrlPattern> compiled = whatwg::UrlPattern::compile(*init);
  if (!compiled) invalid_remote_pattern(text, compiled.error());
  return trellis::RemoteOriginPattern{
      std::string(text), std::make_shared<const whatwg::UrlPattern>(std::move(*compiled))};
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
    std::vector<trellis::RemoteOriginPattern> remotes;
    for (std::string_view url : capability.remote_urls) {
      remotes.push_back(make_remote_origin_pattern(url));
    }
    add_grants(resolved.allowed, commands.allowed, capability, remotes);
    add_grants(resolved.denied, commands.denied, capability, remotes);
  }
  return resolved;
}

}  // namespace quenlodar::context
