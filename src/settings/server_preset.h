#pragma once
// The three server presets and their only text form.

#include <cstdint>
#include <string>
#include <string_view>

#include "trellis/result.h"

namespace quenlodar {

enum class ServerPreset : std::uint8_t { Production = 0, Staging = 1, Custom = 2 };

// "production", "staging" or "custom".
std::string_view preset_name(ServerPreset preset);

// The preset named exactly (case-sensitive) by `name`, or the "unknown variant" error naming the
// three presets.
trellis::Result<ServerPreset> identify_server_preset(std::string_view name);

}  // namespace quenlodar
