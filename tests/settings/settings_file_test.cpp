/*
 * Saves and loads the settings through real files under a temporary configuration folder set up by
 * the fixture. Loading must give the defaults for a missing, damaged or odd file without changing
 * anything on disk, while saving must report its failure. The tests also pin what saving leaves
 * behind: the folders, permissions, exact text, neighbouring files and a symbolic link in place of
 * the file.
 */
#include "settings/settings_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "settings_on_disk.h"
#include "test_support/files.h"
#include "test_support/temp_folder.h"

namespace quenlodar {
namespace {

using test_support::names_in;
using test_support::read_file;
using test_support::ScopedEnv;
using test_support::write_file;

// Returns the permission bits without the file type. stat follows links, so a link gives the mode
// of its target. If stat fails, the failure is recorded and the zeroed struct yields 0.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class SettingsFile : public SettingsOnDisk {};

TEST_F(SettingsFile, PathFollowsTheConfigFolder) {
  EXPECT_EQ(settings_file_path(paths_), file_);
  {
    // A relative XDG_CONFIG_HOME is ignored in favour of .config under HOME. The same paths_
    // object gives a new answer here, so the environment is read at the call and not when paths_
    // is built. Both variables are restored at the end of the block.
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(settings_file_path(paths_),
              std::filesystem::path("/home/someone/.config/io.quenlodar.desktop/settings.json"));
  }
  ScopedEnv no_config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv no_home("HOME", nullptr);
  EXPECT_EQ(settings_file_path(paths_), std::nullopt);
  // Without a configuration folder loading quietly gives the defaults, but saving has to fail, or
  // the user's choice would be lost unnoticed.
  EXPECT_EQ(load_settings(paths_), Settings{});
  const auto saved = save_settings(paths_, Settings{});
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().text(), "no config folder on this system");
}

TEST_F(SettingsFile, SaveCreatesFoldersAndTheFileWithTheUmask) {
  // The umask belongs to the whole process, so it is put back before the first assertion that
  // could leave the test. With 027, folders get 0777 & ~027 = 0750 and the file 0666 & ~027 =
  // 0640.
  const mode_t old_umask = ::umask(027);
  const auto saved = save_settings(paths_, Settings{ServerPreset::Staging, "https://h:8"});
  ::umask(old_umask);
  ASSERT_TRUE(saved.ok()) << saved.error().text();

  EXPECT_EQ(read_file(file_), "{\n  \"server\": \"staging\",\n  \"customUrl\": \"https://h:8\"\n}");
  EXPECT_EQ(mode_of(home_.path() / "config"), 0750u);
  EXPECT_EQ(mode_of(folder_), 0750u);
  EXPECT_EQ(mode_of(file_), 0640u);
  // Also shows that no temporary file stays behind in the folder.
  EXPECT_EQ(names_in(folder_), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(load_settings(paths_), (Settings{ServerPreset::Staging, "https://h:8"}));
}

TEST_F(SettingsFile, SaveReplacesTheWholeOldContentAndLeavesNeighboursAlone) {
  std::filesystem::create_directories(folder_);
  // The old content is 502 bytes and the new one 49, so a save that overwrote without cutting off
  // the rest would show in the size.
  write_file(file_, std::string(500, ' ') + "{}");
  write_file(folder_ / ".window-state.json", "{\"main\":{}}");

  ASSERT_TRUE(save_settings(paths_, Settings{}).ok());
  EXPECT_EQ(read_file(file_).size(), 49u);
  EXPECT_EQ(read_file(folder_ / ".window-state.json"), "{\"main\":{}}");
  EXPECT_EQ(names_in(folder_), (std::vector<std::string>{".window-state.json", "settings.json"}));
}

TEST_F(SettingsFile, LoadWithoutFileGivesDefaultsAndCreatesNothing) {
  EXPECT_EQ(load_settings(paths_), Settings{});
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "config"));
}

TEST_F(SettingsFile, LoadOfADamagedFileGivesDefaultsAndLeavesItUntouched) {
  std::filesystem::create_directories(folder_);
  // In order: a missing closing brace, a byte order mark, a byte that is not UTF-8 under a skipped
  // key, and a preset name in the wrong case.
  for (const std::string_view damaged :
       {"{\"server\":\"staging\"", "\xEF\xBB\xBF{\"server\":\"staging\"}",
        "{\"server\":\"staging\",\"x\":\"\xfe\"}", "{\"server\":\"Staging\"}"}) {
    write_file(file_, damaged);
    EXPECT_EQ(load_settings(paths_), Settings{}) << damaged;
    EXPECT_EQ(read_file(file_), damaged);
  }
}

TEST_F(SettingsFile, LoadOfAnythingButARegularFileGivesDefaultsAtOnce) {
  std::filesystem::create_directories(folder_);
  const auto staging = home_.path() / "staging.json";
  write_file(staging, "{\"server\":\"staging\"}");

  // A FIFO without a writer would block the reader; /dev/zero would feed it without end.
  const std::pair<const char*, std::function<void()>> odd[] = {
      {"folder", [&] { std::filesystem::create_directory(file_); }},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0); }},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file_); }},
      {"dangling link", [&] { std::filesystem::create_symlink(home_.path() / "none", file_); }},
  };
  for (const auto& [name, make] : odd) {
    // Clears what the previous round made, as creating the next object at the same path would fail
    // otherwise. remove_all deletes a link itself and not its target, so /dev/zero is not touched.
    std::filesystem::remove_all(file_);
    make();
    EXPECT_EQ(load_settings(paths_), Settings{}) << name;
  }

  // A link to a regular file is read as that file.
  std::filesystem::remove_all(file_);
  std::filesystem::create_symlink(staging, file_);
  EXPECT_EQ(load_settings(paths_), (Settings{ServerPreset::Staging, std::nullopt}));
}

TEST_F(SettingsFile, LoadReadsAWholeLargeFile) {
  std::filesystem::create_directories(folder_);
  // The server key comes after 100000 characters, so a read that stopped early would lose it and
  // give the defaults.
  write_file(file_, "{\"x\":\"" + std::string(100000, 'a') + "\",\"server\":\"custom\"}");
  EXPECT_EQ(load_settings(paths_), (Settings{ServerPreset::Custom, std::nullopt}));
}

// Settings kept in a dotfiles folder, linked from the configuration folder by a relative link.
TEST_F(SettingsFile, SaveKeepsASymbolicLinkAndWritesItsTarget) {
  const auto dots = home_.path() / "dotfiles" / "quenlodar";
  write_file(dots / "settings.json", "{\"server\":\"staging\"}");
  std::filesystem::create_directories(folder_);
  // Resolved from the folder that holds the link: two steps up from config/io.quenlodar.desktop is
  // the temporary folder, where dotfiles lies.
  const std::filesystem::path link = "../../dotfiles/quenlodar/settings.json";
  std::filesystem::create_symlink(link, file_);
  // Makes sure that the link resolves before the save, so a later mismatch points to the save and
  // not to the setup.
  ASSERT_EQ(load_settings(paths_), (Settings{ServerPreset::Staging, std::nullopt}));

  const auto saved = save_settings(paths_, Settings{ServerPreset::Custom, "https://h:8"});
  ASSERT_TRUE(saved.ok()) << saved.error().text();
  ASSERT_TRUE(std::filesystem::is_symlink(file_));
  // The link must keep its relative text; rewriting it as an absolute path would fail here even
  // though it led to the same file.
  EXPECT_EQ(std::filesystem::read_symlink(file_), link);
  EXPECT_EQ(read_file(dots / "settings.json"),
            "{\n  \"server\": \"custom\",\n  \"customUrl\": \"https://h:8\"\n}");
  EXPECT_EQ(names_in(dots), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(load_settings(paths_), (Settings{ServerPreset::Custom, "https://h:8"}));

  // A target that cannot be written: the save fails with the reason, the link stays.
  std::filesystem::remove(file_);
  // The folder "gone" does not exist, so writing the target fails with ENOENT, which is error 2 in
  // the expected text.
  std::filesystem::create_symlink(home_.path() / "gone" / "settings.json", file_);
  const auto failed = save_settings(paths_, Settings{});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "No such file or directory (os error 2)");
  EXPECT_TRUE(std::filesystem::is_symlink(file_));
}

TEST(SettingsFileError, NoConfigFolderCarriesNoSystemErrorNumber) {
  // The error comes from the program and not from a system call, so callers must be ready for an
  // empty os_code.
  EXPECT_EQ(no_config_folder_error().os_code, std::nullopt);
}

}  // namespace
}  // namespace quenlodar
