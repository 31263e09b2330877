/*
 * Reads the messages a page sends and builds the JSON answers to them. read_envelope() first
 * passes the raw text through with_lone_surrogates_replaced(), which also limits the nesting, then
 * parses it, compares the launch key and only then looks at the command, URL and arguments.
 * split_plugin_command() takes a command key apart, and answer_value() and answer_error() produce
 * the two shapes of reply.
 */
#include "bridge_message.h"

namespace trellis::gtk {
namespace {

// Compares without an early exit, so the time taken says nothing about the key.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Differences are collected with OR, so one unequal byte keeps `diff` non-zero to the end.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace

std::optional<std::string> with_lone_surrogates_replaced(std::string_view text, int max_depth) {
  const auto hex_value = [&](std::size_t at) -> int {
    if (at + 4 > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      const char c = text[i];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  };
  const auto escaped_unit = [&](std::size_t at) {  // the \uXXXX at `at`, or -1
    if (at + 1 >= text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    return hex_value(at + 2);
  };

  std::string out;
  out.reserve(text.size());
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      if (c == '"') in_string = true;
      if ((c == '[' || c == '{') && ++depth > max_depth) return std::nullopt;
      if (c == ']' || c == '}') --depth;
      out += c;
      continue;
    }
    if (c == '"') {
      in_string = false;
      out += c;
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const int unit = escaped_unit(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high half needs a low half right after it, six characters on. Past the end of the text
      // escaped_unit() gives -1, which counts as unpaired.
      const int next = escaped_unit(i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(text.substr(i, 12));
        // The loop adds one more: 11 skips a pair of 12 characters, and 5 skips a single escape of
        // 6.
        i += 11;
      } else {
        out += "\\ufffd";
        i += 5;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += "\\ufffd";
      i += 5;
    } else {
      out.append(text.substr(i, 2));  // any escape: its second character cannot end the string
      i += 1;
    }
  }
  return out;
}

EnvelopeReading read_envelope(std::string_view message_text, std::string_view launch_key) {
  EnvelopeReading reading;
  // The error is set ahead of each stage, so an early return reports the stage it failed in. After
  // a success it still reads Malformed; a filled `call` is the sign of success.
  reading.error = EnvelopeError::Unreadable;
  // One level more than the arguments may have, for the message object around them.
  const auto text = with_lone_surrogates_replaced(message_text, kMaxArgsDepth + 1);
  if (!text) return reading;
  const auto message = nlohmann::json::parse(*text, nullptr, false);
  if (message.is_discarded()) return reading;

  reading.error = EnvelopeError::WrongKey;
  if (!message.is_object()) return reading;
  auto key = message.find("key");
  if (key == message.end() || !key->is_string() ||
      !same_key(key->get_ref<const std::string&>(), launch_key)) {
    return reading;
  }
  reading.error = EnvelopeError::Malformed;
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
    return reading;
  }
  auto url = message.find("url");
  if (url == message.end() || !url->is_string()) return reading;
  auto page = whatwg::parse(url->get_ref<const std::string&>());
  if (!page) return reading;
  auto args = message.find("args");
  reading.call =
      CallEnvelope{cmd->get<std::string>(),
                   args == message.end() ? nlohmann::json::object() : *args, std::move(*page)};
  return reading;
}

std::optional<PluginCommand> split_plugin_command(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (!key.starts_with(prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  const auto bar = key.find('|');
  // The first bar splits: "plugin:a|b|c" gives "a" and "b|c". An empty half on either side is
  // refused.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == key.size()) return std::nullopt;
  return PluginCommand{std::string(key.substr(0, bar)), std::string(key.substr(bar + 1))};
}

// The value is inserted as it is, so it must already be valid JSON.
std::string answer_value(std::string_view value_json) {
  return "{\"ok\":true,\"value\":" + std::string(value_json) + "}";
}

// dump() adds the quotes and escapes; invalid UTF-8 is replaced instead of throwing.
std::string answer_error(std::string_view message) {
  return "{\"ok\":false,\"error\":" +
         nlohmann::json(message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         "}";
}

}  // namespace trellis::gtk
