#pragma once
// The text of the settings file: the exact form written, and the strict reader.

#include <optional>
#include <string>
#include <string_view>

#include "settings/server_choice.h"

namespace quenlodar {

// Appends the four-line file text: "{", the server line, the customUrl line, "}", joined by "\n",
// with no final line feed. The defaults make 49 bytes.
void write_settings_json(const Settings& settings, std::string& buffer);

// Reads one Settings value: an object with the keys `server` and `customUrl` (others skipped at
// any depth), or an array of those two values. None on any fault, the text being a whole file.
std::optional<Settings> read_settings_json(std::string_view text);

}  // namespace quenlodar
