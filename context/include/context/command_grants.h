#pragma once
// Which page may call which command: the program's two capabilities (local start page, remote
// pages of the service) resolved against the permission manifests into command grants.

#include <span>
#include <string_view>

#include "identity/app_identity.h"
#include "trellis/authority.h"

namespace quenlodar::context {

// The production server, and every host under the product's domain, over https on the default port.
using quenlodar::PRODUCTION_URL;
inline constexpr std::string_view REMOTE_DOMAIN_PATTERN = "https://*.quenlodar.io";

// A permission of a manifest; the identifier "default" names the manifest's default set.
struct PermissionRef {
  std::string_view manifest;
  std::string_view id;
};

// A set of permissions granted to the pages of one window, local ones or remote ones whose URL
// matches one of the patterns.
struct Capability {
  std::span<const PermissionRef> permissions;
  std::string_view window;
  std::span<const std::string_view> remote_urls;  // empty: local pages
};

// The local start page's capability, then the remote pages' one.
std::span<const Capability> app_capabilities();

// The page's command key: the bare name for the program's own commands, otherwise "plugin:", the
// namespace (the manifest key without "core:"), "|" and the command.
std::string command_key(std::string_view manifest_key, std::string_view command);

struct ResolvedGrants {
  trellis::CommandGrantTable allowed;
  trellis::CommandGrantTable denied;
};

// A remote origin pattern from its text: the constructor string's components, with an absent or
// empty search and hash and an absent, empty or "/" path name matching anything, compiled. A
// host without a port matches only the scheme's default port. A text that does not compile, or
// that names no protocol, is a fatal error.
trellis::RemoteOriginPattern make_remote_origin_pattern(std::string_view text);

// Resolves the capabilities in order: per command key a Local grant, or one Remote grant per URL,
// the grants of one URL sharing its compiled pattern. A permission that names no manifest, entry
// or set is a fatal error.
ResolvedGrants resolve_command_grants(const trellis::Manifests& manifests,
                                      std::span<const Capability> capabilities);

}  // namespace quenlodar::context
