// Runs the probe program against a private session bus of each test's own.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "child_process.h"
#include "test_support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using si_test::Ended;
using si_test::Launch;

constexpr const char* kAppId = "io.quenlodar.desktop";

// A separator at the end adds no empty part, so "a\n" gives one part and empty text gives none. An
// empty part in the middle is kept.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

// Gives each test a temporary folder and a D-Bus daemon listening on a socket inside it, so tests
// cannot see each other's instances or the user's. serve() starts the first instance,
// claim_launch() and run_claim() a later one, and deliveries() reads what the first was told. The
// programs report only through files in the folder: the ready file, the log and their captured
// output.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This folder stays empty: a runtime folder pointing here offers no bus socket.
    std::filesystem::create_directory(dir_ + "/no-bus");
    std::filesystem::create_directory(dir_ + "/work");
    bus_socket_ = dir_ + "/bus";
    // --nofork keeps the daemon a direct child, so daemon_ is the process that TearDown stops.
    daemon_ = si_test::start(
        {{DBUS_DAEMON, "--session", "--nofork", "--address=unix:path=" + bus_socket_},
         {},
         "",
         dir_ + "/dbus-daemon.log"});
    // Clients can connect only once the socket exists, so no test body runs before that.
    ASSERT_TRUE(si_test::wait_for_file(bus_socket_, 10s))
        << si_test::read_file(dir_ + "/dbus-daemon.log");
  }

  void TearDown() override {
    // The programs are stopped before the bus they are connected to.
    for (pid_t pid : running_) si_test::stop(pid);
    si_test::stop(daemon_);
  }

  // The runtime folder is redirected as well, so that it cannot lead a program to the real session
  // bus.
  std::map<std::string, std::optional<std::string>> bus_env() const {
    return {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus_socket_},
            {"XDG_RUNTIME_DIR", dir_ + "/no-bus"}};
  }

  // Starts the first instance and waits until it owns the name.
  pid_t serve(int release_after = 0,
              const std::optional<std::map<std::string, std::optional<std::string>>>& env = {}) {
    // Without the last argument the probe never releases the name, which is what 0 means here.
    std::vector<std::string> argv = {PROBE, kAppId, "serve", log_file(), ready_file()};
    if (release_after > 0) argv.push_back(std::to_string(release_after));
    const pid_t pid = si_test::start({argv, env.value_or(bus_env()), "", dir_ + "/serve.out"});
    // Recorded before the check below, so TearDown stops the process even if it never became
    // ready.
    running_.push_back(pid);
    EXPECT_TRUE(si_test::wait_for_file(ready_file(), 10s))
        << si_test::read_file(dir_ + "/serve.out");
    return pid;
  }

  // The working folder differs from the test's own, so a delivered cwd can only have come from the
  // later start.
  Launch claim_launch(const std::vector<std::string>& args, const std::string& output) const {
    std::vector<std::string> argv = {PROBE, kAppId, "claim"};
    argv.insert(argv.end(), args.begin(), args.end());
    return {argv, bus_env(), dir_ + "/work", output};
  }

  // Runs one more start to its end; returns how it ended and what it printed.
  std::pair<std::optional<Ended>, std::string> run_claim(const Launch& launch) {
    const pid_t pid = si_test::start(launch);
    // An empty result means the start had not ended within 20 s and was killed.
    auto ended = si_test::wait_for(pid, 20s);
    return {ended, si_test::read_file(launch.output_file)};
  }

  std::vector<std::vector<std::string>> deliveries() const {
    std::vector<std::vector<std::string>> lines;
    // Each delivery is one line with fields separated by '\x1f': the thread mark, the cwd, then
    // the argv. So front() is the thread mark and back() the last argument.
    for (const auto& line : split(si_test::read_file(log_file()), '\n')) {
      lines.push_back(split(line, '\x1f'));
    }
    return lines;
  }

  std::string log_file() const { return dir_ + "/deliveries.log"; }
  std::string ready_file() const { return dir_ + "/ready"; }

  // Must stay above dir_: members are initialised in order of declaration, and dir_ reads the
  // folder's path.
  test_support::TempFolder folder_{"qd-si"};
  std::string dir_ = folder_.path().string();
  std::string bus_socket_;
  pid_t daemon_ = -1;
  std::vector<pid_t> running_;
};

// False for a timeout and for death by a signal, even if the signal's number equals `code`.
bool exited_with(const std::optional<Ended>& ended, int code) {
  return ended && ended->exited && ended->code == code;
}

TEST_F(SingleInstanceTest, ASecondStartHandsItsCommandLineToTheFirstAndExits) {
  serve();
  const auto [ended, output] = run_claim(claim_launch(
      {"quenlodar://chat/room/5?x=1", "with space", "not utf-8: \xff"}, dir_ + "/second.out"));
  EXPECT_TRUE(exited_with(ended, 0));
  // The probe prints "primary" or "alone" once claim() returns, so empty output shows that the
  // process ended inside it.
  EXPECT_EQ(output, "") << "claim() returned in the second start";

  const auto lines = deliveries();
  ASSERT_EQ(lines.size(), 1u);
  // "main=0" says the callback ran off the main thread. The whole argv follows, program path
  // included, and the invalid byte 0xFF arrives as U+FFFD, the bytes EF BF BD.
  const std::vector<std::string> expected = {
      "main=0",     dir_ + "/work",           PROBE, kAppId, "claim", "quenlodar://chat/room/5?x=1",
      "with space", "not utf-8: \xEF\xBF\xBD"};
  EXPECT_EQ(lines[0], expected);
}

TEST_F(SingleInstanceTest, TwentyStartsAtOnceAllExitAndAreAllDelivered) {
  const pid_t first = serve();
  std::vector<pid_t> seconds;
  seconds.reserve(20);
  for (int i = 0; i < 20; ++i) {
    // All twenty are started before the first wait, so that they compete for the first instance.
    // Each has its own output file.
    seconds.push_back(si_test::start(
        claim_launch({"arg-" + std::to_string(i)}, dir_ + "/second-" + std::to_string(i))));
  }
  for (pid_t pid : seconds) EXPECT_TRUE(exited_with(si_test::wait_for(pid, 30s), 0));

  // A set, because the order of arrival is not fixed. It would hide a repeated delivery, so the
  // number of lines is checked separately below.
  std::set<std::string> delivered;
  for (const auto& line : deliveries()) {
    EXPECT_EQ(line.front(), "main=0");
    delivered.insert(line.back());
  }
  std::set<std::string> expected;
  for (int i = 0; i < 20; ++i) expected.insert("arg-" + std::to_string(i));
  EXPECT_EQ(delivered, expected);
  EXPECT_EQ(deliveries().size(), 20u);

  // The first instance kept working.
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);
  // A further start still gets through after the rush, so the first is not merely alive but
  // answering.
  const auto [ended, output] = run_claim(claim_launch({"one-more"}, dir_ + "/last.out"));
  EXPECT_TRUE(exited_with(ended, 0));
  EXPECT_EQ(deliveries().back().back(), "one-more");
}

TEST_F(SingleInstanceTest, WithoutASessionBusEachStartRunsAlone) {
  const std::vector<std::map<std::string, std::optional<std::string>>> envs = {
      // No address and no socket in the runtime folder.
      {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", dir_ + "/no-bus"}},
      // An address where no bus listens.
      {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_ + "/no-bus/bus"}},
  };
  for (const auto& env : envs) {
    Launch first = claim_launch({}, dir_ + "/alone-1.out");
    Launch second = claim_launch({}, dir_ + "/alone-2.out");
    // This replaces the whole map, so nothing from bus_env() remains. In the second case
    // XDG_RUNTIME_DIR is therefore whatever the test itself has.
    first.env = second.env = env;
    const pid_t a = si_test::start(first);
    const pid_t b = si_test::start(second);
    EXPECT_TRUE(exited_with(si_test::wait_for(a, 20s), 0));
    EXPECT_TRUE(exited_with(si_test::wait_for(b, 20s), 0));
    // With no bus there is no name to own, so both report "alone", neither "primary", although
    // they were started together.
    EXPECT_EQ(si_test::read_file(first.output_file), "alone\n");
    EXPECT_EQ(si_test::read_file(second.output_file), "alone\n");
  }
}

TEST_F(SingleInstanceTest, TheRuntimeFolderLocatesTheBusWhenNoAddressIsSet) {
  // The daemon's socket is dir_ + "/bus", and "bus" is the name looked for in the runtime folder
  // when no address is set.
  const std::map<std::string, std::optional<std::string>> env = {
      {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", dir_}};
  // The first instance must find the bus the same way, or the test would prove it only for the
  // second.
  serve(0, env);
  Launch second = claim_launch({"via-runtime-dir"}, dir_ + "/second.out");
  second.env = env;
  const auto [ended, output] = run_claim(second);
  EXPECT_TRUE(exited_with(ended, 0));
  ASSERT_EQ(deliveries().size(), 1u);
  EXPECT_EQ(deliveries()[0].back(), "via-runtime-dir");
}

// A malformed address counts as no bus: each start runs alone, and says why in one line.
TEST_F(SingleInstanceTest, AMalformedBusAddressRunsAlone) {
  // One text with no transport, one unix address without a usable key, and one port that is not a
  // number.
  for (const char* address : {"garbage", "unix:nopath=/x", "tcp:host=a,port=x"}) {
    SCOPED_TRACE(address);
    Launch launch = claim_launch({}, dir_ + "/malformed.out");
    launch.env["DBUS_SESSION_BUS_ADDRESS"] = address;
    const auto [ended, output] = run_claim(launch);
    EXPECT_TRUE(exited_with(ended, 0));
    // The output is compared whole: one line that quotes the address, then the probe's own "alone"
    // as proof that it carried on.
    EXPECT_EQ(output, std::string("single_instance_probe: DBUS_SESSION_BUS_ADDRESS \"") + address +
                          "\" is not a valid D-Bus address; running without the session bus (no "
                          "single instance, tray icon or notifications)\nalone\n");
  }
}

TEST_F(SingleInstanceTest, AfterReleaseANewStartBecomesPrimary) {
  // The probe calls release() after one delivery, so the start with "before" is what triggers it.
  const pid_t first = serve(/*release_after=*/1);
  const auto [handed, handed_output] = run_claim(claim_launch({"before"}, dir_ + "/before.out"));
  EXPECT_TRUE(exited_with(handed, 0));
  // The file is written after release() returns. Starting the next claim earlier could still find
  // the old owner.
  ASSERT_TRUE(si_test::wait_for_file(ready_file() + ".released", 10s));

  // The first process still runs, but no longer holds the name.
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);
  const auto [ended, output] = run_claim(claim_launch({"after"}, dir_ + "/after.out"));
  EXPECT_TRUE(exited_with(ended, 0));
  EXPECT_EQ(output, "primary\n");
  // Still only "before": the later start took the name and handed nothing over.
  EXPECT_EQ(deliveries().size(), 1u);
}

TEST_F(SingleInstanceTest, AStartWhoseOwnerVanishesDuringTheHandOverTakesTheName) {
  // In this mode the probe's callback ends the process at the first call, so the caller gets no
  // reply and the name falls free in the middle of the hand-over.
  const pid_t first = si_test::start(
      {{PROBE, kAppId, "vanish", ready_file()}, bus_env(), "", dir_ + "/vanish.out"});
  running_.push_back(first);
  ASSERT_TRUE(si_test::wait_for_file(ready_file(), 10s));

  const auto [ended, output] = run_claim(claim_launch({"x"}, dir_ + "/second.out"));
  EXPECT_TRUE(exited_with(ended, 0));
  EXPECT_EQ(output, "primary\n");
  // Exit status 0 comes from the callback's _exit, which shows that the call did reach the first
  // process.
  EXPECT_TRUE(exited_with(si_test::wait_for(first, 5s), 0));
}

TEST_F(SingleInstanceTest, ASecondStartGivesUpOnAFirstThatNeverAnswers) {
  // This probe's callback blocks for good, so it keeps the name but never replies.
  const pid_t first =
      si_test::start({{PROBE, kAppId, "hang", ready_file()}, bus_env(), "", dir_ + "/hang.out"});
  running_.push_back(first);
  ASSERT_TRUE(si_test::wait_for_file(ready_file(), 10s));

  const auto started = std::chrono::steady_clock::now();
  const Launch second = claim_launch({"x"}, dir_ + "/second.out");
  // 60 s only stops a start that would wait forever; the time it really took is checked below.
  const auto ended = si_test::wait_for(si_test::start(second), 60s);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(ended) << "the second start still waited after 60 s";
  EXPECT_TRUE(ended->exited);
  EXPECT_NE(ended->code, 0);
  // The lower bound keeps the second start patient: a first instance that is merely slow has at
  // least 20 s to answer.
  EXPECT_GE(waited, 20s);
  const std::string output = si_test::read_file(second.output_file);
  // The failure must be told in exactly one line. A "primary" or "alone" after it would make two.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_NE(output.find("did not answer"), std::string::npos) << output;
  // Giving up must leave the first process running.
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);
}

}  // namespace
