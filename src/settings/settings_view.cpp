/*
 * Gathers the server choice into a SettingsView and writes that as JSON for the page. The address
 * comes from server_url, while customUrl is passed on separately as stored.
 */
#include "settings/settings_view.h"

#include <nlohmann/json.hpp>

namespace quenlodar {

SettingsView settings_view(const Settings& settings, std::string_view version) {
  return SettingsView{
      settings.server,      server_url(settings).href(),
      settings.customUrl,   PresetUrls{std::string(PRODUCTION_URL), std::string(STAGING_URL)},
      std::string(version),
  };
}

std::string write_settings_view(const SettingsView& view) {
  // An absent customUrl is written as null, so the key is there either way.
  const nlohmann::ordered_json json = {
      {"server", preset_name(view.server)},
      {"serverUrl", view.serverUrl},
      {"customUrl", view.customUrl ? nlohmann::ordered_json(*view.customUrl) : nullptr},
      {"servers", {{"production", view.servers.production}, {"staging", view.servers.staging}}},
      {"version", view.version},
  };
  // An indent of -1 keeps the text on one line.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quenlodar
