#pragma once
// What the start page is told about the server choice.

#include <optional>
#include <string>
#include <string_view>

#include "settings/server_choice.h"

namespace quenlodar {

struct PresetUrls {
  std::string production;
  std::string staging;
};

struct SettingsView {
  ServerPreset server = ServerPreset::Production;
  std::string serverUrl;                 // server_url's text: a bare origin ends in "/"
  std::optional<std::string> customUrl;  // as stored
  PresetUrls servers;                    // the two constants, no trailing "/"
  std::string version;
};

SettingsView settings_view(const Settings& settings, std::string_view version);

// Compact JSON, keys in the order server, serverUrl, customUrl, servers, version.
std::string write_settings_view(const SettingsView& view);

}  // namespace quenlodar
