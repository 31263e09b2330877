#pragma once
// Reads a file of the source tree for comparison; an unreadable file fails the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/needed_file.h"

inline std::string read_text(const std::string& path) {
  return test_support::read_needed_file(path);
}

inline std::vector<std::uint8_t> read_file(const std::string& path) {
  const std::string text = read_text(path);
  return {text.begin(), text.end()};
}
