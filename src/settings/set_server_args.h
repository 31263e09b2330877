#pragma once
// Reading the arguments of the page command set_server, with the command bridge's error texts.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "settings/server_preset.h"
#include "trellis/result.h"

namespace quenlodar {

struct SetServerArgs {
  ServerPreset server = ServerPreset::Production;
  std::optional<std::string> customUrl;  // null and a missing key are both none
};

// A preset name as a string, or an object whose only key is a preset name and whose value is null.
// The failure is the description of the fault, e.g. "invalid type: null, expected string or map".
trellis::Result<ServerPreset> server_preset_from_value(const nlohmann::json& value);

// `server` first, then `customUrl`; the first fault answers
// "invalid args `KEY` for command `set_server`: " and its description.
trellis::Result<SetServerArgs> read_set_server_args(const nlohmann::json& args);

// How an argument error names the value it got: null, boolean `true`, integer `3`,
// floating point `1.5`, string "x", sequence, map.
std::string unexpected_kind(const nlohmann::json& value);

}  // namespace quenlodar
