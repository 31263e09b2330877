#pragma once
// The command bridge's message formats, free of GTK. A page sends one envelope
// {cmd, args, key}; the answer is {ok: true, value} or {ok: false, error}, passed back as a JSON
// value through the reply channel and never spliced into script text.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace trellis::gtk {

struct CallEnvelope {
  std::string cmd;
  nlohmann::json args;
};

enum class EnvelopeError : std::uint8_t { WrongKey, Malformed };

struct EnvelopeReading {
  std::optional<CallEnvelope> call;
  EnvelopeError error = EnvelopeError::Malformed;
};

// Reads a message: a wrong or missing key is WrongKey; a missing or non-text command Malformed.
EnvelopeReading read_envelope(const nlohmann::json& message, std::string_view launch_key);

struct PluginCommand {
  std::string plugin;
  std::string command;
};

// "plugin:<name>|<command>" with both parts non-empty; none for a bare key.
std::optional<PluginCommand> split_plugin_command(std::string_view key);

// The answer's JSON text, from a value's JSON text (checked by the caller) or an error text.
std::string answer_value(std::string_view value_json);
std::string answer_error(std::string_view message);

}  // namespace trellis::gtk
