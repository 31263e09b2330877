#include "lib/page_global.h"

namespace quenlodar {
namespace {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

std::string page_global_script(std::string_view version, std::string_view platform) {
  return "window.quenlodarDesktop = Object.freeze({ version: " + quoted(version) +
         ", platform: " + quoted(platform) + " });";
}

}  // namespace quenlodar
