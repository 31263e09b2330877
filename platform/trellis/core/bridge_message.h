#pragma once
// The command bridge's message formats, free of GTK. A page sends one envelope
// {cmd, args, key, url}; the answer is {ok: true, value} or {ok: false, error}, passed back as a
// JSON value through the reply channel and never spliced into script text.

#include <optional>
#include <string>
#include <string_view>

#include <whatwg/url.h>
#include <nlohmann/json.hpp>

namespace trellis::gtk {

// The deepest nesting of a call's arguments; the page script refuses deeper ones before sending.
inline constexpr int kMaxArgsDepth = 100;

struct CallEnvelope {
  std::string cmd;
  nlohmann::json args;
  // The address of the document that sent the call, as that document read it when it called.
  whatwg::Url page;
};

enum class EnvelopeError : std::uint8_t { WrongKey, Malformed, Unreadable };

struct EnvelopeReading {
  std::optional<CallEnvelope> call;
  EnvelopeError error = EnvelopeError::Malformed;
};

// Reads a message from its JSON text: text that is not JSON, or nests deeper than an envelope
// with arguments of kMaxArgsDepth, is Unreadable; a message without the right key WrongKey; one
// without a command name or a page address Malformed. Lone surrogates in strings become U+FFFD.
EnvelopeReading read_envelope(std::string_view message_text, std::string_view launch_key);

// The JSON text with every escaped lone surrogate replaced by \ufffd; none when arrays and
// objects nest deeper than `max_depth`. Text that is not JSON stays for the parser to refuse.
std::optional<std::string> with_lone_surrogates_replaced(std::string_view json_text, int max_depth);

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
