#pragma once
// The text of the desktop entry that registers the program as a URL scheme handler, after the
// Desktop Entry Specification.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trellis::deep_link {

// The entry is a few hundred bytes; one larger than this is not the program's.
inline constexpr std::size_t kMaxDesktopEntrySize = std::size_t{64} * 1024;

// A value of type string: backslash, newline, tab and carriage return escaped, and a leading
// space written as \s.
std::string escape_string_value(std::string_view value);

// One argument of an Exec line: enclosed in double quotes, with '"', '`', '$' and '\' escaped by
// a backslash, and '%' doubled so it is not read as a field code. (The string escaping of the
// whole value comes on top.)
std::string quote_exec_argument(std::string_view argument);

// The MimeType values of the [Desktop Entry] group of an entry's text, in order.
std::vector<std::string> mime_types_of(std::string_view entry_text);

// The whole entry: Type, Name, Exec (the quoted program and %u), MimeType (each followed by ';')
// and NoDisplay.
std::string desktop_entry_text(std::string_view name, std::string_view program,
                               const std::vector<std::string>& mime_types);

}  // namespace trellis::deep_link
