/*
 * Gathers compiled-in data into one framework context, returned by value: configuration, assets,
 * package identity, command authority, window icon and page scripts.
 */
#include "context/app_context.h"

#include <memory>

#include "context/command_grants.h"
#include "context/embedded_config.h"
#include "context/permission_manifests.h"

namespace quenlodar::context {

trellis::AppContext build_app_context(AssetTable assets) {
  trellis::AppContext context;
  context.config = EmbeddedConfig{};
  context.assets = std::make_unique<EmbeddedAssetProvider>(assets);
  context.package_info = AppPackageInfo{};

  // The manifests are stored first because the grants are resolved against them; a capability that
  // names a permission they lack ends in trellis::fatal here.
  context.authority.manifests = make_permission_manifests();
  auto grants = resolve_command_grants(context.authority.manifests, app_capabilities());
  context.authority.allowed_commands = std::move(grants.allowed);
  context.authority.denied_commands = std::move(grants.denied);
  // The program's own commands from the local page are held to the grants as well.
  context.authority.check_local_calls = true;

  context.default_window_icon = APP_WINDOW_ICON;
  context.page_api_scripts.assign(PAGE_API_SCRIPTS.begin(), PAGE_API_SCRIPTS.end());
  return context;
}

}  // namespace quenlodar::context
