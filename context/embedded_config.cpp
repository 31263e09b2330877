/*
 * Fills the framework's configuration and package records from constants in their constructors, so
 * a new object is complete at once.
 */
#include "context/embedded_config.h"

#include <cstdio>
#include <cstdlib>
#include "trellis/fatal.h"

namespace quenlodar::context {

EmbeddedConfig::EmbeddedConfig() {
  product_name = "Quenlodar";
  version_text = std::string(kAppVersion);
  app_identifier = std::string(kAppIdentifier);
  local_page_policy = std::string(LOCAL_PAGE_CSP);
  // Gives {"desktop": {"schemes": [scheme]}}; json::array makes the single scheme a list.
  plugin_settings["deep-link"] = {
      {"desktop", {{"schemes", nlohmann::json::array({std::string(kDeepLinkScheme)})}}}};
  freeze_object_prototype = false;
  global_page_api = true;
  gtk_application_id = false;
}

AppPackageInfo::AppPackageInfo() {
  display_name = "Quenlodar";
  // EmbeddedConfig keeps the same constant as plain text; only this parse finds a malformed one.
  auto version = trellis::SemVer::parse(kAppVersion);
  if (!version) {
    trellis::fatal("the package version \"" + std::string(kAppVersion) +
                   "\" is not a semantic version");
  }
  package_version = *version;
  authors = "The Quenlodar developers";
  description = "Quenlodar desktop app for macOS, Windows and Linux";
  package_name = "quenlodar-desktop";
}

}  // namespace quenlodar::context
