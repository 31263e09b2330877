/*
 * Reads this process's arguments and working folder, and passes both through valid_utf8 because
 * Linux allows any bytes but NUL in them.
 */
#include "command_line.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "trellis/glib_holders.h"

namespace trellis::detail {

std::string valid_utf8(std::string_view bytes) {
  if (g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) return std::string(bytes);
  glib::OwnedChars fixed(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return fixed.get();
}

std::vector<std::string> own_command_line() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Arguments end with a NUL each.
  std::vector<std::string> arguments;
  size_t start = 0;
  // Empty arguments are kept: "a", NUL, NUL, "b", NUL gives "a", "" and "b". A last argument
  // without its NUL is taken up to the end of the text.
  while (start < text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    arguments.push_back(valid_utf8(std::string_view(text).substr(start, end - start)));
    start = end + 1;
  }
  return arguments;
}

std::string current_folder() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      // Drops the unused rest of the buffer, which would otherwise stay in the string as NUL
      // bytes.
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return valid_utf8(buffer);
    }
    // ERANGE means that the path did not fit, so the buffer doubles, from 256 to 512 and on; any
    // other error ends the search.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace trellis::detail
