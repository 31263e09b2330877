#pragma once
// What a later start hands to the running instance: its command line and working folder, as the
// UTF-8 text that D-Bus strings must be.

#include <string>
#include <string_view>
#include <vector>

namespace trellis::detail {

// The bytes as they are when they are valid UTF-8; otherwise each invalid sequence becomes U+FFFD.
std::string valid_utf8(std::string_view bytes);

// This process's arguments from /proc/self/cmdline, program first; empty when it cannot be read.
std::vector<std::string> own_command_line();

// The current working folder; "" when it cannot be read.
std::string current_folder();

}  // namespace trellis::detail
