/*
 * Turns a page's message into a checked call and builds the JSON text of its answer. Checks run in
 * a fixed order, key before command, and the first failure ends the reading with its error and no
 * call. Nothing is kept between calls.
 */
#include "bridge_message.h"

namespace trellis::gtk {
namespace {

// Compares without an early exit, so the time taken says nothing about the key.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace

EnvelopeReading read_envelope(const nlohmann::json& message, std::string_view launch_key) {
  EnvelopeReading reading;
  if (!message.is_object()) {
    reading.error = EnvelopeError::WrongKey;
    return reading;
  }
  auto key = message.find("key");
  // The type test must come before get_ref, which throws on a value that is not a string.
  if (key == message.end() || !key->is_string() ||
      !same_key(key->get_ref<const std::string&>(), launch_key)) {
    reading.error = EnvelopeError::WrongKey;
    return reading;
  }
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
    reading.error = EnvelopeError::Malformed;
    return reading;
  }
  // Absent args become an empty object; args that are present pass on as they are, whatever their
  // type.
  auto args = message.find("args");
  reading.call = CallEnvelope{cmd->get<std::string>(),
                              args == message.end() ? nlohmann::json::object() : *args};
  return reading;
}

std::optional<PluginCommand> split_plugin_command(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (!key.starts_with(prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  const auto bar = key.find('|');
  // The first bar splits: "plugin:a|b|c" gives "a" and "b|c", while "plugin:|b" and "plugin:a|"
  // give none.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == key.size()) return std::nullopt;
  return PluginCommand{std::string(key.substr(0, bar)), std::string(key.substr(bar + 1))};
}

std::string answer_value(std::string_view value_json) {
  return "{\"ok\":true,\"value\":" + std::string(value_json) + "}";
}

std::string answer_error(std::string_view message) {
  // Invalid UTF-8 in the message is replaced, since dump would throw on it by default.
  return "{\"ok\":false,\"error\":" +
         nlohmann::json(message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         "}";
}

}  // namespace trellis::gtk
