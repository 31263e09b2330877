// The URL opener against recording stand-ins for the desktop openers, placed alone on PATH.

#include "trellis/plugins/opener.h"
#include "trellis/plugins/launch_limit.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each run of a stand-in leaves one file in the record folder: its name, then every argument
// followed by a NUL byte. It is renamed into place once complete.
constexpr const char* kRecordingOpener = R"sh(#!/bin/sh
PATH=/usr/bin:/bin
out="$OPENER_RECORDS/$(basename "$0").$$"
{ printf '%s\n' "$(basename "$0")"; for a in "$@"; do printf '%s\0' "$a"; done; } > "$out.part"
mv "$out.part" "$out"
)sh";

struct Record {
  std::string program;
  std::vector<std::string> argv;  // without the program
};

class OpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qd-opener-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    bin_ = root_ / "bin";
    records_ = root_ / "records";
    fs::create_directories(bin_);
    fs::create_directories(records_);
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // NOLINTBEGIN(concurrency-mt-unsafe): set around each case, while no other thread runs
    setenv("PATH", bin_.c_str(), 1);
    setenv("OPENER_RECORDS", records_.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    unsetenv("OPENER_RECORDS");
    // NOLINTEND(concurrency-mt-unsafe)
    fs::remove_all(root_);
  }

  void install(const std::string& name, const std::string& script = kRecordingOpener) {
    const fs::path file = bin_ / name;
    std::ofstream(file) << script;
    fs::permissions(file, fs::perms::owner_all);
  }

  // Waits for the records of `count` finished runs.
  std::vector<Record> records(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::vector<fs::path> files;
    for (;;) {
      files.clear();
      for (const auto& entry : fs::directory_iterator(records_)) {
        if (entry.path().extension() != ".part") files.push_back(entry.path());
      }
      if (files.size() >= count || std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(10ms);
    }
    std::vector<Record> result;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      Record record;
      std::getline(in, record.program);
      std::string argument;
      while (std::getline(in, argument, '\0')) record.argv.push_back(argument);
      result.push_back(record);
    }
    return result;
  }

  fs::path root_, bin_, records_;
  std::string saved_path_;
};

TEST_F(OpenerTest, TheUrlArrivesAsOneArgumentExactlyAsGiven) {
  install("xdg-open");
  install("gio");
  const std::string marker = (root_ / "pwned").string();
  const std::string urls[] = {
      "https://app.quenlodar.io/a b/c d?q=1 2#x y",
      "https://example.com/?q=\"double\"&r='single'",
      "https://example.com/;touch " + marker + ";",
      "https://example.com/$(touch " + marker + ")/`touch " + marker + "`",
      "mailto:someone@example.com?subject=Hi&body=line%0Aline2",
      "https://example.com/%0A%0D%00%20",
      "https://example.com/|&<>*?[]{}~!\\",
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    fs::remove_all(records_);
    fs::create_directories(records_);
    const auto failure = trellis::open_url(url);
    ASSERT_FALSE(failure) << failure->reason;
    const auto runs = records(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "xdg-open");
    EXPECT_EQ(runs[0].argv, std::vector<std::string>{url});
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(OpenerTest, TheOtherOpenersAreTriedInOrder) {
  struct Case {
    std::vector<std::string> installed;
    std::string used;
    std::vector<std::string> argv;
  };
  const std::string url = "https://example.com/";
  const Case cases[] = {
      {{"gio", "gnome-open", "kde-open", "wslview"}, "gio", {"open", url}},
      {{"gnome-open", "kde-open", "wslview"}, "gnome-open", {url}},
      {{"kde-open", "wslview"}, "kde-open", {url}},
      {{"wslview"}, "wslview", {url}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.used);
    fs::remove_all(bin_);
    fs::remove_all(records_);
    fs::create_directories(bin_);
    fs::create_directories(records_);
    for (const auto& name : c.installed) install(name);
    ASSERT_FALSE(trellis::open_url(url));
    const auto runs = records(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, c.used);
    EXPECT_EQ(runs[0].argv, c.argv);
  }
}

TEST_F(OpenerTest, AnOpenerThatCannotStartIsPassedOver) {
  install("xdg-open", "#!/nonexistent/interpreter\n");
  install("kde-open");
  ASSERT_FALSE(trellis::open_url("https://example.com/"));
  const auto runs = records(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].program, "kde-open");
}

TEST_F(OpenerTest, NoOpenerOnPathIsAnError) {
  std::ofstream(bin_ / "xdg-open") << kRecordingOpener;  // present but not executable
  const auto failure = trellis::open_url("https://example.com/");
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->reason.find("no desktop opener"), std::string::npos) << failure->reason;

  install("xdg-open", "#!/nonexistent/interpreter\n");
  EXPECT_TRUE(trellis::open_url("https://example.com/"));
}

TEST_F(OpenerTest, TextsThatAnOpenerWouldMisreadAreRefused) {
  install("xdg-open");
  for (const std::string& text : {std::string("--help"), std::string("-x https://example.com/"),
                                  std::string(""), std::string("https://a/\0b", 12)}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(trellis::open_url(text));
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(fs::is_empty(records_));
}

TEST_F(OpenerTest, ReturnsAtOnceAndLeavesNoChildBehind) {
  install("xdg-open", "#!/bin/sh\n: > \"$OPENER_RECORDS/started\"\nexec /bin/sleep 2\n");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(trellis::open_url("https://example.com/"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(records(1).size(), 1u);  // it runs
  // The opener is not this process's child: there is nothing to wait for, and no zombie to reap.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// The limit on launches, on a clock of its own: three at once, then one a second; the notes of
// dropped launches come at most once a second and count the drops in between.
TEST(LaunchLimit, ThreeAtOnceThenOneASecond) {
  using trellis::LaunchLimit;
  LaunchLimit limit(3, 1s);
  const LaunchLimit::Clock::time_point start{};
  const auto admitted_at = [&](LaunchLimit::Clock::duration after) {
    return limit.admit(start + after).admitted;
  };
  EXPECT_TRUE(admitted_at(0s));
  EXPECT_TRUE(admitted_at(0s));
  EXPECT_TRUE(admitted_at(0s));
  EXPECT_FALSE(admitted_at(0s));
  EXPECT_FALSE(admitted_at(999ms));
  EXPECT_TRUE(admitted_at(1s));
  EXPECT_FALSE(admitted_at(1s));
  EXPECT_TRUE(admitted_at(2500ms));
  EXPECT_FALSE(admitted_at(2600ms));
  // Quiet for long enough, the whole burst is there again, and no more.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(admitted_at(10s)) << i;
  EXPECT_FALSE(admitted_at(10s));

  // A thousand launches in four seconds: three, then one for each second begun after the first.
  LaunchLimit flooded(3, 1s);
  int admitted = 0, notes = 0;
  std::string last_note;
  for (int i = 0; i < 1000; ++i) {
    const auto verdict = flooded.admit(start + std::chrono::milliseconds(4 * i));
    admitted += verdict.admitted ? 1 : 0;
    if (verdict.note) {
      ++notes;
      last_note = *verdict.note;
    }
  }
  EXPECT_EQ(admitted, 3 + 3);
  EXPECT_EQ(notes, 4);
  EXPECT_EQ(last_note,
            "Dropped a launch of the desktop's handler: launches came too fast. 248 more dropped "
            "before this one.");
}

}  // namespace
