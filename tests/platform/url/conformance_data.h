#pragma once
// Finding and reading the public conformance data (web-platform-tests, JSONTestSuite) that the
// conformance tests run. The data stays outside the repository, in one folder: the environment's
// QUENLODAR_CONFORMANCE_DIR, else the build's setting of that name (../shared/conformance).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace conformance {

std::filesystem::path folder();

// When the folder is absent, the one line that says where the data belongs and what it holds;
// a test that needs the data skips with it (GTEST_SKIP), and ctest counts the test as skipped.
std::optional<std::string> missing_folder_note();

// The file's text; an unreadable file is a test failure and gives the empty text.
std::string read_text(const std::string& path);

// The data holds lone surrogates ("\ud900"), which a browser turns into U+FFFD on the way into
// the URL parser and the JavaScript harness hands over as U+FFFD; the JSON reader refuses them, so
// they become "\uFFFD" first. Surrogate pairs and every other escape are copied as they are.
std::string replace_lone_surrogates(std::string_view text);

// The file parsed as JSON after replace_lone_surrogates; an unreadable file gives an empty array.
nlohmann::json read_json(const std::string& path);

}  // namespace conformance
