#include "trellis/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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

// A person who keeps the file in another folder (a dotfiles checkout) keeps their link: the
// content goes to the file at the end of the chain, written beside it and renamed over it.
TEST_F(AtomicFile, WritesThroughSymbolicLinksWhichStay) {
  const auto file = dir_ / "conf" / "state.json";
  const auto dots = dir_ / "dots";
  const struct {
    const char* name;
    fs::path link;                                          // what `file` points at
    std::vector<std::pair<fs::path, fs::path>> more_links;  // further links of the chain
    fs::path target;                                        // the file at the end
    bool target_exists;
  } cases[] = {
      {"absolute link", dots / "a.json", {}, dots / "a.json", true},
      {"chain of relative links",
       "../dots/link",
       {{dots / "link", "sub/b.json"}},
       dots / "sub" / "b.json",
       true},
      {"dangling link", dots / "new.json", {}, dots / "new.json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(file.parent_path());
    fs::create_directories(c.target.parent_path());
    if (c.target_exists) std::ofstream(c.target) << "old";
    fs::create_symlink(c.link, file);
    for (const auto& [from, to] : c.more_links) fs::create_symlink(to, from);

    const Status written = write_file_atomically(file, "new");
    ASSERT_TRUE(written.ok()) << written.error().text();
    ASSERT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), c.link);
    for (const auto& [from, to] : c.more_links) EXPECT_EQ(fs::read_symlink(from), to);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.target)));
    EXPECT_EQ(read_file(c.target), "new");
    EXPECT_EQ(read_file(file), "new");
    // No temporary file is left in either folder.
    EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{"state.json"});
    for (const auto& name : names_in(c.target.parent_path())) EXPECT_NE(name[0], '.') << name;
  }
}

// A link that ends at something a file cannot replace, or nowhere, is an odd file like a FIFO in
// the file's place: the new file takes the link's place, and what it pointed at stays.
TEST_F(AtomicFile, ALinkToAnythingButARegularFileIsReplaced) {
  const auto file = dir_ / "state.json";
  const auto fifo = dir_ / "fifo";
  const auto folder = dir_ / "folder";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(folder);
  const struct {
    const char* name;
    fs::path link;
  } cases[] = {
      {"device", "/dev/null"},
      {"fifo", fifo},
      {"folder", folder},
      {"loop", dir_ / "loop-a"},
  };
  fs::create_symlink(dir_ / "loop-b", dir_ / "loop-a");
  fs::create_symlink(dir_ / "loop-a", dir_ / "loop-b");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    fs::create_symlink(c.link, file);
    const Status written = write_file_atomically(file, "new");
    ASSERT_TRUE(written.ok()) << written.error().text();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(read_file(file), "new");
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop-a"));
}

// Where the link's target cannot be written, the write fails with the system's reason and
// neither the link nor the target changes.
TEST_F(AtomicFile, AnUnwritableLinkTargetFailsWithTheReason) {
  const auto file = dir_ / "state.json";
  std::ofstream(dir_ / "plain") << "not a folder";
  struct Case {
    const char* name;
    fs::path link;
    const char* text;
  };
  std::vector<Case> cases = {
      {"missing folder", dir_ / "missing" / "state.json", "No such file or directory (os error 2)"},
      {"through a file", dir_ / "plain" / "state.json", "Not a directory (os error 20)"},
  };
  // Permissions do not hold the superuser back.
  if (::geteuid() != 0) {
    fs::create_directories(dir_ / "read-only");
    std::ofstream(dir_ / "read-only" / "state.json") << "old";
    fs::permissions(dir_ / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    cases.push_back(
        {"read-only folder", dir_ / "read-only" / "state.json", "Permission denied (os error 13)"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    fs::create_symlink(c.link, file);
    const Status written = write_file_atomically(file, "new");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().text(), c.text);
    EXPECT_EQ(fs::read_symlink(file), c.link);
  }
  if (::geteuid() != 0) {
    EXPECT_EQ(read_file(dir_ / "read-only" / "state.json"), "old");
    fs::permissions(dir_ / "read-only", fs::perms::owner_all);
  }
  EXPECT_EQ(read_file(dir_ / "plain"), "not a folder");
}

// What a write killed before its rename leaves is removed; a write in progress, files that only
// look alike and the file itself stay.
TEST_F(AtomicFile, StaleTemporariesAreRemovedAndEverythingElseStays) {
  const auto file = dir_ / "state.json";
  const auto two_minutes_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  const struct {
    const char* name;
    bool stale;
    bool removed;
  } cases[] = {
      {".state.json.Ab12Cd34", true, true},   {".state.json.zzzzzzzz", true, true},
      {".state.json.Xy98Wv76", false, false},  // a write in progress
      {".state.json.Ab12Cd3", true, false},   {".state.json.Ab12Cd345", true, false},
      {".state.json.Ab12-d34", true, false},  {".state.json.Ab12Cd3~", true, false},
      {"state.json.Ab12Cd34", true, false},   {".other.json.Ab12Cd34", true, false},
      {".state.jsonxAb12Cd34", true, false},  {"state.json", true, false},
  };
  for (const auto& c : cases) {
    std::ofstream(dir_ / c.name) << "{}";
    if (c.stale) fs::last_write_time(dir_ / c.name, two_minutes_ago);
  }
  // A folder or a link with a temporary's name is not the writer's.
  fs::create_directory(dir_ / ".state.json.Folder12");
  fs::last_write_time(dir_ / ".state.json.Folder12", two_minutes_ago);
  fs::create_symlink(dir_ / "state.json", dir_ / ".state.json.Link1234");

  remove_stale_temporaries(file);
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(fs::symlink_status(dir_ / c.name)), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(dir_ / ".state.json.Folder12"));
  EXPECT_TRUE(fs::is_symlink(dir_ / ".state.json.Link1234"));
}

// Through a link, the temporaries lie beside the link's target, and are looked for there.
TEST_F(AtomicFile, StaleTemporariesOfALinkedFileAreLookedForBesideItsTarget) {
  fs::create_directories(dir_ / "dots");
  std::ofstream(dir_ / "dots" / "real.json") << "{}";
  fs::create_symlink("dots/real.json", dir_ / "state.json");
  std::ofstream(dir_ / "dots" / ".real.json.Ab12Cd34") << "{}";
  fs::last_write_time(dir_ / "dots" / ".real.json.Ab12Cd34",
                      fs::file_time_type::clock::now() - std::chrono::minutes(2));
  remove_stale_temporaries(dir_ / "state.json");
  EXPECT_EQ(names_in(dir_ / "dots"), std::vector<std::string>{"real.json"});
}

TEST(ErrorText, CarriesTheSystemMessageAndNumber) {
  EXPECT_EQ(Error::from_errno(ENOTDIR).text(), "Not a directory (os error 20)");
  EXPECT_EQ(Error::from_errno(ENOTDIR).message, "Not a directory");
  EXPECT_EQ(Error{"failed to write whole buffer"}.text(), "failed to write whole buffer");
}

}  // namespace
}  // namespace trellis
