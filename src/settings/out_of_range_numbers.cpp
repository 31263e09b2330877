#include "settings/out_of_range_numbers.h"

#include <charconv>
#include <system_error>

namespace quenlodar {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The characters a JSON number is made of. The library reads a number as the longest run of them
// that forms one; a run that is not a whole number is an error either way, so only whole runs
// count.
bool is_number_char(char c) {
  return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// number = [ "-" ] ( "0" / 1-9 *DIGIT ) [ "." 1*DIGIT ] [ ( "e" / "E" ) [ "-" / "+" ] 1*DIGIT ]
bool is_json_number(std::string_view run) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < run.size() && is_digit(run[i])) ++i;
    return i > start;
  };
  if (i < run.size() && run[i] == '-') ++i;
  if (i < run.size() && run[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < run.size() && run[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < run.size() && (run[i] == 'e' || run[i] == 'E')) {
    ++i;
    if (i < run.size() && (run[i] == '-' || run[i] == '+')) ++i;
    if (!digits()) return false;
  }
  return i == run.size();
}

bool fits_a_double(std::string_view number) {
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  return error == std::errc() && end == number.data() + number.size();
}

}  // namespace

std::optional<std::string> without_out_of_range_numbers(std::string_view text) {
  std::optional<std::string> changed;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        i += 2;
        continue;
      }
      if (c == '"') in_string = false;
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = true;
      ++i;
      continue;
    }
    if (!is_number_char(c)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_number_char(text[i])) ++i;
    const auto run = text.substr(start, i - start);
    if (!is_json_number(run) || fits_a_double(run)) continue;
    if (!changed) changed.emplace(text);
    changed->replace(start, run.size(), "0" + std::string(run.size() - 1, ' '));
  }
  return changed;
}

}  // namespace quenlodar
