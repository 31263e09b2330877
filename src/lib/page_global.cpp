#include "lib/page_global.h"

#include <nlohmann/json.hpp>

namespace quenlodar {
namespace {

// A JSON string is a JavaScript string literal.
std::string quoted(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string page_global_script(std::string_view version, std::string_view platform) {
  return "window.quenlodarDesktop = Object.freeze({ version: " + quoted(version) +
         ", platform: " + quoted(platform) + " });";
}

}  // namespace quenlodar
