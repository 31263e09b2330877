#include "trellis/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace trellis {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_ = fs::temp_directory_path() / ("trellis-atomic-" + std::to_string(::getpid()));
};

TEST_F(AtomicFile, ReplacesTheFileAndLeavesNothingBeside) {
  const auto file = dir_ / "sub" / "state.json";
  ASSERT_TRUE(write_file_atomically(file, "first").ok());
  ASSERT_TRUE(write_file_atomically(file, "second").ok());
  EXPECT_EQ(read_file(file), "second");
  EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{"state.json"});
  // A folder in the way: the write fails and leaves no temporary file.
  fs::create_directories(dir_ / "blocked");
  EXPECT_FALSE(write_file_atomically(dir_ / "blocked", "x").ok());
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"blocked", "sub"}));
}

TEST_F(AtomicFile, ModesFollowTheOptionsAndTheUmask) {
  const mode_t old_umask = ::umask(027);
  const Status exact = write_file_atomically(dir_ / "new" / "exact", "x");
  const Status plain = write_file_atomically(dir_ / "new" / "plain", "x", {.mode = std::nullopt});
  ::umask(old_umask);
  ASSERT_TRUE(exact.ok()) << exact.error().text();
  ASSERT_TRUE(plain.ok()) << plain.error().text();
  EXPECT_EQ(mode_of(dir_ / "new"), 0750u);
  EXPECT_EQ(mode_of(dir_ / "new" / "exact"), 0644u);
  EXPECT_EQ(mode_of(dir_ / "new" / "plain"), 0640u);
}

TEST_F(AtomicFile, FailuresCarryTheSystemsErrorNumber) {
  std::ofstream(dir_ / "plain") << "not a folder";
  fs::create_directories(dir_ / "folder");
  const struct {
    fs::path path;
    int code;
    const char* text;
  } cases[] = {
      {dir_ / "plain" / "file", EEXIST, "File exists (os error 17)"},
      {dir_ / "plain" / "sub" / "file", ENOTDIR, "Not a directory (os error 20)"},
      {dir_ / "folder", EISDIR, "Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Status written = write_file_atomically(c.path, "x");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().os_code, c.code);
    EXPECT_EQ(written.error().text(), c.text);
  }
  EXPECT_EQ(read_file(dir_ / "plain"), "not a folder");
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"folder", "plain"}));
}

TEST(ErrorText, CarriesTheSystemMessageAndNumber) {
  EXPECT_EQ(Error::from_errno(ENOTDIR).text(), "Not a directory (os error 20)");
  EXPECT_EQ(Error::from_errno(ENOTDIR).message, "Not a directory");
  EXPECT_EQ(Error{"failed to write whole buffer"}.text(), "failed to write whole buffer");
}

}  // namespace
}  // namespace trellis
