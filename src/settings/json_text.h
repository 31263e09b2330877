#pragma once
// JSON string output as the settings file and the settings view write it.

#include <string>
#include <string_view>

namespace quenlodar {

// Appends `text` as a JSON string: '"' and '\\' escaped, the short escapes \b \t \n \f \r, other
// bytes below 0x20 as \u00xx, everything else (the slash, non-ASCII) as itself.
void append_json_string(std::string& out, std::string_view text);

}  // namespace quenlodar
