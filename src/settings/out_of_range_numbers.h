#pragma once
// Numbers that follow the JSON grammar but that a double cannot hold (1e400, or an integer of
// four hundred digits) are valid in the settings file: the reader checks the numbers it skips for
// grammar only. The JSON library refuses them, so they are swapped for a number it can hold.

#include <optional>
#include <string>
#include <string_view>

namespace quenlodar {

// `text` with every grammatical number outside strings that a double cannot hold replaced by "0"
// and spaces, keeping its length; none when there is no such number. The rest of the text is left
// as it is, so that its faults stay faults.
std::optional<std::string> without_out_of_range_numbers(std::string_view text);

}  // namespace quenlodar
