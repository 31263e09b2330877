/*
 * Writes the desktop entry's text and reads the MIME types back out of an existing one, so that a
 * caller can merge old and new types before writing the entry again.
 */
#include "desktop_entry.h"

namespace trellis::deep_link {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::string escape_string_value(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        // Only the first space needs the escape, as readers may drop blanks after '='; " a b"
        // becomes "\sa b".
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string quote_exec_argument(std::string_view argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    // A path with "50%" is written as "50%%".
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  return out;
}

std::vector<std::string> mime_types_of(std::string_view entry_text) {
  std::vector<std::string> types;
  bool in_entry = false;
  while (!entry_text.empty()) {
    const auto end = entry_text.find('\n');
    // On a last line without a newline `end` is npos, and substr then takes all that is left.
    std::string_view line = trim(entry_text.substr(0, end));
    entry_text = end == std::string_view::npos ? std::string_view() : entry_text.substr(end + 1);
    if (line.starts_with('[')) {
      // Each group header switches this on or off, so a MimeType key in another group is ignored.
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    if (!in_entry) continue;
    const auto equals = line.find('=');
    // The key is trimmed before the comparison, so "MimeType = a;b" is accepted as well.
    if (equals == std::string_view::npos || trim(line.substr(0, equals)) != "MimeType") continue;
    std::string_view values = trim(line.substr(equals + 1));
    while (!values.empty()) {
      const auto semicolon = values.find(';');
      std::string_view value = trim(values.substr(0, semicolon));
      // Drops the empty pieces that doubled semicolons leave: "a;;b" gives a and b.
      if (!value.empty()) types.emplace_back(value);
      values =
          semicolon == std::string_view::npos ? std::string_view() : values.substr(semicolon + 1);
    }
  }
  return types;
}

// The program path is escaped twice, first as an Exec argument and then as a string value:
// /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b", quotes included. The %u is added after both
// steps, outside the quotes, so it stays a field code.
std::string desktop_entry_text(std::string_view name, std::string_view program,
                               const std::vector<std::string>& mime_types) {
  std::string mime;
  for (const auto& type : mime_types) mime += escape_string_value(type) + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         escape_string_value(name) +
         "\n"
         "Exec=" +
         escape_string_value(quote_exec_argument(program)) +
         " %u\n"
         "MimeType=" +
         mime +
         "\n"
         "NoDisplay=true\n";
}

}  // namespace trellis::deep_link
