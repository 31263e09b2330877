#include "settings/settings_view.h"

#include "settings/json_text.h"

namespace quenlodar {

SettingsView settings_view(const Settings& settings, std::string_view version) {
  return SettingsView{
      settings.server,      server_url(settings).href(),
      settings.customUrl,   PresetUrls{std::string(PRODUCTION_URL), std::string(STAGING_URL)},
      std::string(version),
  };
}

std::string write_settings_view(const SettingsView& view) {
  std::string out;
  out.reserve(128);
  out += "{\"server\":";
  append_json_string(out, preset_name(view.server));
  out += ",\"serverUrl\":";
  append_json_string(out, view.serverUrl);
  out += ",\"customUrl\":";
  if (view.customUrl) {
    append_json_string(out, *view.customUrl);
  } else {
    out += "null";
  }
  out += ",\"servers\":{\"production\":";
  append_json_string(out, view.servers.production);
  out += ",\"staging\":";
  append_json_string(out, view.servers.staging);
  out += "},\"version\":";
  append_json_string(out, view.version);
  out += '}';
  return out;
}

}  // namespace quenlodar
