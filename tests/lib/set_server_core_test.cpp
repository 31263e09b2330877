/*
 * Checks what choosing a server does: run_set_server turns the arguments into settings, passes
 * them to a save step and answers the new settings view as JSON, or an error message. The first
 * tests use RecordingSaver to see what would be stored and to make saving fail; those on
 * SetServerOnDisk use settings_saver with real files. In both groups a refused choice must leave
 * AppState with the old record. Each case starts from a fresh AppState, so no choice carries over.
 */
#include "lib/set_server_core.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "../settings/settings_on_disk.h"
#include "identity/app_identity.h"
#include "settings/custom_url.h"
#include "test_support/files.h"
#include "test_support/temp_folder.h"

namespace quenlodar {
namespace {

using test_support::names_in;
using test_support::read_file;
using test_support::ScopedEnv;

// The preset decides the server while the custom address lies stored beside it, so a test can tell
// a kept address from a replaced one.
const Settings kOld{ServerPreset::Staging, "https://old.example"};

// A save step that records what it was given and answers a chosen error.
struct RecordingSaver {
  std::vector<Settings> saved;
  std::optional<std::string> error;
  // The returned function holds a pointer to this saver, which must therefore outlive it.
  SaveSettingsFn fn() {
    return [this](const Settings& settings) -> trellis::Status {
      // Recorded before the error is returned, so a test can also inspect a save that failed.
      saved.push_back(settings);
      if (error) return trellis::Error{*error};
      return {};
    };
  }
};

SetServerArgs args(ServerPreset server, std::optional<std::string> custom = std::nullopt) {
  return SetServerArgs{server, std::move(custom)};
}

TEST(SetServer, PresetKeepsTheStoredCustomAddressAndIgnoresTheArgument) {
  // The argument is no valid address; choosing a preset must succeed all the same, because the
  // text is not judged.
  AppState state(kOld);
  RecordingSaver saver;
  const auto outcome = run_set_server(state, args(ServerPreset::Production, "not valid at all"),
                                      kAppVersion, saver.fn());
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  const Settings expected{ServerPreset::Production, "https://old.example"};
  EXPECT_EQ(saver.saved, std::vector<Settings>{expected});
  EXPECT_EQ(current_server_url(state).href(), "https://app.quenlodar.io/");
  EXPECT_EQ(outcome.value(), write_settings_view(settings_view(expected, kAppVersion)));
}

TEST(SetServer, CustomStoresTheOriginAndAnswersItsView) {
  const std::pair<const char*, const char*> cases[] = {
      {"localhost:3000", "https://localhost:3000"},
      {"http://localhost:8080/p?q#f", "http://localhost:8080"},
      {"http://127.1:9000", "http://127.0.0.1:9000"},
      {"HTTPS://EXAMPLE.COM:443/Path", "https://example.com"},
      {"example.com/path?q=1", "https://example.com"},
  };
  for (const auto& [input, origin] : cases) {
    AppState state(kOld);
    RecordingSaver saver;
    const auto outcome =
        run_set_server(state, args(ServerPreset::Custom, input), "0.1.0", saver.fn());
    ASSERT_TRUE(outcome.ok()) << input << ": " << outcome.error().message;
    const auto view = nlohmann::json::parse(outcome.value());
    EXPECT_EQ(view["server"], "custom");
    EXPECT_EQ(view["customUrl"], origin);
    EXPECT_EQ(view["serverUrl"], std::string(origin) + "/");
    EXPECT_EQ(view["version"], "0.1.0");
    EXPECT_EQ(current_server_url(state).href(), std::string(origin) + "/");
  }
}

TEST(SetServer, InvalidCustomAddressChangesNothingAndSavesNothing) {
  const std::pair<std::optional<std::string>, std::string_view> cases[] = {
      {std::nullopt, kEnterAddressMessage},     {"   ", kEnterAddressMessage},
      {"https://", kNotWebAddressMessage},      {"file:///x", kNoServerNameMessage},
      {"http://example.com", kUseHttpsMessage}, {"ftp://example.com", kUseHttpsMessage},
  };
  for (const auto& [input, message] : cases) {
    AppState state(kOld);
    RecordingSaver saver;
    const auto outcome =
        run_set_server(state, args(ServerPreset::Custom, input), kAppVersion, saver.fn());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message, message);
    // The address is judged before the save step, which must not be called for a refused one.
    EXPECT_TRUE(saver.saved.empty());
    EXPECT_EQ(state.settings_view(kAppVersion).customUrl, kOld.customUrl);
    EXPECT_EQ(state.settings_view(kAppVersion).server, kOld.server);
  }
}

TEST(SetServer, FailedSaveAnswersE5AndKeepsTheOldRecord) {
  AppState state(kOld);
  RecordingSaver saver;
  saver.error = "Disk quota exceeded (os error 122)";
  const auto outcome =
      run_set_server(state, args(ServerPreset::Custom, "h.example"), kAppVersion, saver.fn());
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message,
            "Couldn't save the server: Disk quota exceeded (os error 122)");
  // The save was tried once, with the new origin already worked out, yet the state still answers
  // the old staging address: it may change only after a successful save.
  ASSERT_EQ(saver.saved.size(), 1u);
  EXPECT_EQ(saver.saved[0].customUrl, "https://h.example");
  EXPECT_EQ(current_server_url(state).href(), "https://staging.quenlodar.io/");
}

class SetServerOnDisk : public SettingsOnDisk {
 protected:
  // Choosing production while the file is out of reach: refused with `message`, the choice kept.
  void expect_production_refused(const std::string& message) {
    // Starts from staging, so a state changed before the save had succeeded would show up as
    // production.
    AppState state(kOld);
    const auto outcome =
        run_set_server(state, args(ServerPreset::Production), kAppVersion, settings_saver(paths_));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message, message);
    EXPECT_EQ(state.settings_view(kAppVersion).server, ServerPreset::Staging);
  }
};

TEST_F(SetServerOnDisk, SuccessWritesTheFile) {
  AppState state(kOld);
  // The spaces around the address are trimmed before https is added.
  const auto outcome = run_set_server(state, args(ServerPreset::Custom, " localhost:3000 "),
                                      kAppVersion, settings_saver(paths_));
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  // Compared byte for byte: two spaces of indent and no line feed at the end.
  EXPECT_EQ(read_file(file_),
            "{\n  \"server\": \"custom\",\n  \"customUrl\": \"https://localhost:3000\"\n}");
  EXPECT_EQ(names_in(folder_), std::vector<std::string>{"settings.json"});
}

TEST_F(SetServerOnDisk, NoConfigFolder) {
  // The XDG rules ignore a relative path, and without HOME there is no default folder to fall back
  // on.
  ScopedEnv no_config("XDG_CONFIG_HOME", "relative");
  ScopedEnv no_home("HOME", nullptr);
  expect_production_refused("Couldn't save the server: no config folder on this system");
}

TEST_F(SetServerOnDisk, FolderCannotBeCreated) {
  // The configuration folder is a regular file, so the application folder cannot be made in it.
  std::ofstream(home_.path() / "config") << "not a folder";
  expect_production_refused("Couldn't save the server: Not a directory (os error 20)");
  // The file that stands in the way must be neither replaced nor emptied.
  EXPECT_EQ(read_file(home_.path() / "config"), "not a folder");
}

TEST_F(SetServerOnDisk, WriteFailureLeavesTheOldFileAndNoTemporaryFile) {
  std::filesystem::create_directories(folder_);
  // Written before the fork, so the size limit does not touch it.
  const std::string old_text =
      "{\n  \"server\": \"staging\",\n  \"customUrl\": \"https://old.example\"\n}";
  std::ofstream(file_, std::ios::binary) << old_text;

  // Root ignores permission bits, so the write is stopped by a file size limit instead, in a child
  // process so that the limit stays there. The child reports the answer and the record it kept.
  int channel[2];
  // Made before the fork so that both processes hold its ends; each closes the end it does not
  // use.
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    // By default this signal ends the process. Ignored, it lets the write fail with error 27
    // instead, which the saver can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ten bytes are fewer than any settings text here needs. The limit covers files and not pipes,
    // so the report still gets out.
    const rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    AppState state(kOld);
    const auto outcome = run_set_server(state, args(ServerPreset::Custom, "new.example"),
                                        kAppVersion, settings_saver(paths_));
    // Three parts on separate lines: the outcome, the answer or message, and the custom address
    // the state still holds.
    const std::string report =
        (outcome.ok() ? "ok\n" + outcome.value() : "rejected\n" + outcome.error().message) + "\n" +
        state.settings_view(kAppVersion).customUrl.value_or("(none)");
    // The exit status tells the parent whether the whole report was written. Leaving through _exit
    // keeps the child from going on with the parent's test run.
    const bool sent =
        ::write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  // The parent's own write end is closed by now; left open, it would keep the read loop below from
  // ever seeing the end of the pipe.
  std::string report;
  char chunk[256];
  for (ssize_t got; (got = ::read(channel[0], chunk, sizeof chunk)) > 0;) report.append(chunk, got);
  ::close(channel[0]);
  int status = 0;
  // Waits only after the pipe is drained, so the child cannot block on a full pipe while the
  // parent waits for it.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(
      report,
      "rejected\nCouldn't save the server: File too large (os error 27)\nhttps://old.example");
  // Overwriting in place would have left at most ten bytes of the new text; the old text must
  // still be whole.
  EXPECT_EQ(read_file(file_), old_text);
  EXPECT_EQ(names_in(folder_), std::vector<std::string>{"settings.json"});
}

}  // namespace
}  // namespace quenlodar
