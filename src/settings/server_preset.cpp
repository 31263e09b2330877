/*
 * Converts presets to names and back through one table, whose index is the enum's value.
 */
#include "settings/server_preset.h"

#include <array>

namespace quenlodar {
namespace {

// The order must follow the enum's values: "staging" at index 1 is Staging = 1.
constexpr std::array<std::string_view, 3> kPresetNames = {"production", "staging", "custom"};

}  // namespace

std::string_view preset_name(ServerPreset preset) {
  // The index isn't checked, so preset must be one of the declared values.
  return kPresetNames[static_cast<std::size_t>(preset)];
}

trellis::Result<ServerPreset> identify_server_preset(std::string_view name) {
  for (std::size_t i = 0; i < kPresetNames.size(); ++i) {
    if (name == kPresetNames[i]) return static_cast<ServerPreset>(i);
  }
  std::string text = "unknown variant `";
  text += name;
  text += "`, expected one of `production`, `staging`, `custom`";
  return trellis::Error{std::move(text)};
}

}  // namespace quenlodar
