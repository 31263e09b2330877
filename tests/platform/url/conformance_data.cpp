/*
 * Locates the conformance data and loads its JSON files. A file is read whole as text, its
 * surrogate escapes are repaired while still in escaped form, and only then is it parsed, so the
 * order of the steps matters. The folder is worked out anew on each call and nothing is cached.
 */
#include "conformance_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "test_support/needed_file.h"

namespace conformance {
namespace {

// The cast matters: isxdigit is undefined for a negative char, which a UTF-8 byte can be.
bool is_hex4(std::string_view text) {
  return text.size() >= 4 && std::all_of(text.begin(), text.begin() + 4, [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

}  // namespace

std::filesystem::path folder() {
  const char* set = std::getenv("QUENLODAR_CONFORMANCE_DIR");
  // A variable set to nothing counts as unset.
  return set != nullptr && *set != '\0' ? set : QUENLODAR_CONFORMANCE_DIR;
}

std::optional<std::string> missing_folder_note() {
  const std::filesystem::path path = folder();
  if (std::filesystem::is_directory(path)) return std::nullopt;
  return "conformance data not found: " + path.string() +
         " should hold web-platform-tests url/resources and urlpattern/resources in wpt/ and "
         "JSONTestSuite test_parsing in jsontestsuite/test_parsing (set QUENLODAR_CONFORMANCE_DIR)";
}

std::string read_text(const std::string& path) {
  return test_support::read_needed_file(path);
}

std::string replace_lone_surrogates(std::string_view text) {
  // Gives the code unit, or -1, which lies in neither surrogate range. The size test comes first,
  // so i may be at the end of the text.
  const auto escape_at = [&](std::size_t i) -> int {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u' ||
        !is_hex4(text.substr(i + 2)))
      return -1;
    return std::stoi(std::string(text.substr(i + 2, 4)), nullptr, 16);
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i++];
      continue;
    }
    const int unit = escape_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const int next = escape_at(i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(text.substr(i, 12));
        i += 12;
      } else {
        out += "\\uFFFD";
        i += 6;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += "\\uFFFD";
      i += 6;
    } else {
      // Any other escape, "\\" included, is copied whole so that its second character is not
      // read as the start of another escape.
      out.append(text.substr(i, 2));
      i += 2;
    }
  }
  return out;
}

nlohmann::json read_json(const std::string& path) {
  const std::string text = read_text(path);
  // Empty text is not JSON, and parse would throw on it.
  if (text.empty()) return nlohmann::json::array();
  return nlohmann::json::parse(replace_lone_surrogates(text));
}

}  // namespace conformance
