#pragma once
// The program's compiled-in configuration and identity: the values the framework and its plugins
// read, the package identity, the window icon and the page API scripts.

#include <array>
#include <string_view>

#include "identity/app_identity.h"
#include "trellis/context.h"

namespace quenlodar::context {

// The content security policy under which the local pages are served.
inline constexpr std::string_view LOCAL_PAGE_CSP =
    "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
    "connect-src 'self' ipc: http://ipc.localhost https: http://localhost:* http://127.0.0.1:*";

inline constexpr std::string_view kAppIdentifier = "io.quenlodar.desktop";

// The configuration values: product name, version, identifier, the local pages' policy, the
// deep-link scheme list and the framework's switches.
struct EmbeddedConfig : trellis::Config {
  EmbeddedConfig();
};

// The package identity, with the version parsed from kAppVersion.
struct AppPackageInfo : trellis::PackageInfo {
  AppPackageInfo();
};

// The default window icon: 32x32 RGBA, generated from icons/32x32.png at build time.
extern const trellis::Icon APP_WINDOW_ICON;

// The page scripts of the framework and its plugins, in injection order (the framework's first).
extern const std::array<std::string_view, 5> PAGE_API_SCRIPTS;

}  // namespace quenlodar::context
