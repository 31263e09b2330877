/*
 * Turns the JSON arguments of the page command into a SetServerArgs or into one error text.
 * read_set_server_args checks the outer object, hands the "server" value to
 * server_preset_from_value, then reads "customUrl" itself, and returns at the first fault. Both
 * describe a wrong value through unexpected_kind, which uses float_text for fractions and
 * debug_quoted for strings. argument_error then puts the key and the command name around the
 * finished description.
 */
#include "settings/set_server_args.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace quenlodar {
namespace {

constexpr const char* kCommand = "set_server";

std::string argument_error(std::string_view key, std::string_view description) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += kCommand;
  text += "`: ";
  text += description;
  return text;
}

// A finite double written out in full with the fewest digits that read back the same, always
// with a decimal point: 1.0, 0.00015, 1000000000000000000000.0.
std::string float_text(double value) {
  // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
  // the conversion cannot run out of room and result.ec needs no check.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const auto e = scientific.find('e');
  if (e == std::string_view::npos) return std::string(scientific);  // inf, nan: not from JSON

  std::string_view mantissa = scientific.substr(0, e);
  std::string text;
  if (mantissa.starts_with('-')) {
    text += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  // Dropping the point leaves the bare significant digits: 1.5e-04 gives "15". The exponent alone
  // then decides where the point goes back in.
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  const auto exponent_text = scientific.substr(e + 1);
  // std::from_chars rejects a leading plus, which to_chars writes for exponents of zero and up, so
  // it is stepped over. A minus is left for from_chars to read.
  const char* first = exponent_text.data() + (exponent_text.starts_with('+') ? 1 : 0);
  std::from_chars(first, exponent_text.data() + exponent_text.size(), exponent);

  // 1.5e-04 has exponent -4, so three zeros follow "0." and the digits "15" end it: 0.00015.
  if (exponent < 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
    return text;
  }
  const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
  // 1e+21 has one digit but 22 integer places, so 21 zeros and ".0" are added. 1.5 has two digits
  // and one integer place and is split into "1", "." and "5".
  if (digits.size() <= integer_digits) {
    text += digits;
    text.append(integer_digits - digits.size(), '0');
    text += ".0";
  } else {
    text += digits.substr(0, integer_digits);
    text += '.';
    text += digits.substr(integer_digits);
  }
  return text;
}

// A string as a debug listing shows it: quoted, with escapes for quotes, backslashes and controls.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Where char is signed, bytes of UTF-8 sequences are negative and would compare below 0x20;
    // the unsigned copy lets them pass through unescaped.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escape[16];
          std::snprintf(escape, sizeof escape, "\\u{%x}", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string unexpected_kind(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case nlohmann::json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    // Kept apart from the signed case so that integers above the int64 maximum print with their
    // own value.
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case nlohmann::json::value_t::string:
      return "string " + debug_quoted(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    case nlohmann::json::value_t::binary:
      return "byte array";
    case nlohmann::json::value_t::discarded:
      break;
  }
  return "unknown";
}

trellis::Result<ServerPreset> server_preset_from_value(const nlohmann::json& value) {
  if (value.is_string()) return identify_server_preset(value.get_ref<const std::string&>());
  if (!value.is_object()) {
    return trellis::Error{"invalid type: " + unexpected_kind(value) + ", expected string or map"};
  }
  // An empty object and one with several keys get the same text. Past this check begin() points at
  // the one entry.
  if (value.size() != 1) {
    return trellis::Error{"invalid value: map, expected map with a single key"};
  }
  const auto entry = value.begin();
  // The name is judged before its value, so an unknown name paired with a number is reported as an
  // unknown name.
  auto preset = identify_server_preset(entry.key());
  if (!preset.ok()) return preset;
  if (!entry.value().is_null()) {
    return trellis::Error{"invalid type: " + unexpected_kind(entry.value()) + ", expected unit"};
  }
  return preset;
}

trellis::Result<SetServerArgs> read_set_server_args(const nlohmann::json& args) {
  // Arguments that are not an object count as lacking the key. An explicit null is present, so it
  // goes on to server_preset_from_value and fails there as a wrong type.
  if (!args.is_object() || !args.contains("server")) {
    return trellis::Error{argument_error(
        "server", std::string("command ") + kCommand + " missing required key server")};
  }
  auto preset = server_preset_from_value(args.at("server"));
  if (!preset.ok()) return trellis::Error{argument_error("server", preset.error().message)};

  SetServerArgs read{preset.value(), std::nullopt};
  if (const auto found = args.find("customUrl"); found != args.end() && !found->is_null()) {
    if (!found->is_string()) {
      return trellis::Error{argument_error(
          "customUrl", "invalid type: " + unexpected_kind(*found) + ", expected a string")};
    }
    // The text is taken as it stands; whether it is a usable URL is not checked here.
    read.customUrl = found->get<std::string>();
  }
  return read;
}

}  // namespace quenlodar
