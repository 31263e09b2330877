// The desktop tools of a scheme registration run in the background, one after another, and a
// tool that is not on the search path is refused before anything runs.

#include "desktop_tools.h"
#include "test_support/files.h"
#include "test_support/spin_until.h"
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace trellis::deep_link {
namespace {

class DesktopToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Notes its start, takes a while, then notes its end: overlapping runs would interleave.
    test_support::write_file(tool_,
                             "#!/bin/sh\necho \"start $1\" >> \"$0.log\"\nsleep 0.3\n"
                             "echo \"end $1\" >> \"$0.log\"\n",
                             0755);
  }

  std::string log() const { return test_support::read_file(folder_ / "slow-tool.log"); }

  test_support::TempFolder temp_{"desktop-tools"};
  const std::filesystem::path& folder_ = temp_.path();
  std::filesystem::path tool_ = folder_ / "slow-tool";
};

TEST_F(DesktopToolsTest, MissingToolIsRefusedAndNothingRuns) {
  auto tools = DesktopTools::create();
  const Status status = tools->run({"no-such-desktop-tool-here", "x"});
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("no-such-desktop-tool-here"), std::string::npos);
  EXPECT_FALSE(tools->run({(folder_ / "absent").string()}).ok());
  tools->wait();
}

TEST_F(DesktopToolsTest, RunsInOrderWithoutBlockingTheCaller) {
  auto tools = DesktopTools::create();
  ASSERT_TRUE(tools->run({tool_.string(), "a"}).ok());
  ASSERT_TRUE(tools->run({tool_.string(), "b"}).ok());
  EXPECT_EQ(log().find("end"), std::string::npos);  // neither run was waited for

  // The default main context reaps each run and starts the next.
  test_support::spin_until([&] { return log().find("end b") != std::string::npos; }, 20);
  EXPECT_EQ(log(), "start a\nend a\nstart b\nend b\n");
}

TEST_F(DesktopToolsTest, WaitFinishesEveryQueuedRun) {
  auto tools = DesktopTools::create();
  ASSERT_TRUE(tools->run({tool_.string(), "a"}).ok());
  ASSERT_TRUE(tools->run({tool_.string(), "b"}).ok());
  tools->wait();
  EXPECT_EQ(log(), "start a\nend a\nstart b\nend b\n");
  tools->wait();  // nothing left: returns at once
}

}  // namespace
}  // namespace trellis::deep_link
