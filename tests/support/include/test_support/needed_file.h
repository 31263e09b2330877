#pragma once
// Reading a file that a test cannot do without (a fixture, a page of the source tree, conformance
// data): one that cannot be read fails the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_support/files.h"

namespace test_support {

inline std::string read_needed_file(const std::filesystem::path& path) {
  if (!std::ifstream(path, std::ios::binary)) {
    ADD_FAILURE() << "cannot read " << path.string();
    return {};
  }
  return read_file(path);
}

}  // namespace test_support
