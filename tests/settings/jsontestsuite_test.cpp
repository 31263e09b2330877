// The settings reader over every parsing case of JSONTestSuite, each embedded as the value of a
// key that the reader skips: {"other": X, "server": "staging"}. A y_ case must give staging, an n_
// case the defaults; an i_ case may give either but must not crash, except that the i_number_
// cases are grammatical numbers, only too large or too precise for a double, and give staging.
//
// None of the n_ cases turns valid through the embedding: an unclosed value swallows the comma,
// the key or the closing brace that follows it, and a file that is just empty or white space
// leaves "other" without a value.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "conformance_data.h"
#include "settings/settings_json.h"
#include "test_support/files.h"

namespace quenlodar {
namespace {

using test_support::read_file;

TEST(JsonTestSuite, EmbeddedCasesAreReadAsExpected) {
  if (const auto note = conformance::missing_folder_note()) GTEST_SKIP() << *note;
  const std::filesystem::path folder = conformance::folder() / "jsontestsuite" / "test_parsing";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  const Settings staging{ServerPreset::Staging, std::nullopt};
  int passed = 0;
  int total = 0;
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    const std::string text = "{\"other\": " + read_file(file) + ", \"server\": \"staging\"}";
    // An exact-size copy, so that a read past the end is caught under AddressSanitizer.
    const auto bytes = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), bytes.get());
    const auto read = read_settings_json(std::string_view(bytes.get(), text.size()));

    ++total;
    bool as_expected = true;
    if (name.starts_with("y_") || name.starts_with("i_number_")) {
      as_expected = read == staging;
    } else if (name.starts_with("n_")) {
      as_expected = !read.has_value();
    } else {
      as_expected = !read.has_value() || read == staging;
    }
    EXPECT_TRUE(as_expected) << name;
    if (as_expected) ++passed;
  }
  EXPECT_GT(total, 0);
  std::cout << "jsontestsuite: " << passed << "/" << total << " as expected\n";
}

}  // namespace
}  // namespace quenlodar
