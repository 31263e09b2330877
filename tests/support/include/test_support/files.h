#pragma once
// Reading and writing whole files, and listing a folder, for tests.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The bytes of the file; "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Makes the file's folder, writes the bytes over whatever was there and, when a mode is given,
// gives the file that mode.
void write_file(const std::filesystem::path& path, std::string_view bytes,
                std::optional<int> mode = std::nullopt);
// The names of a folder's entries, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

}  // namespace test_support
