#pragma once
// The fixture of every integration test: a sandbox, a private bus with a tray host on it, a server
// that settings.json points the program at, and the program's runs, killed when the test ends.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program.h"
#include "sandbox.h"
#include "test_server.h"
#include "test_support/private_bus.h"
#include "tray_host.h"
#include "wait.h"
#include "x_windows.h"

namespace integration {

// Limits generous enough for many WebKit processes starting at once on a loaded machine.
constexpr auto kStartLimit = 45s;
constexpr auto kActionLimit = 20s;

class IntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::vector<std::string> environment() const;
  // Starts the program (the first instance, or any later run) and keeps it until the test ends.
  Program& start(const std::vector<std::string>& arguments = {});
  // A second start: runs the program with the arguments and waits for it to end.
  std::optional<Ended> second_start(const std::vector<std::string>& arguments);
  // The window titled "Quenlodar" of the run, once it exists.
  std::optional<Window> main_window(Program& program);
  // Waits until the start page has handed the window to the server's "/".
  bool wait_for_server_page() const { return server.wait_for("/", kStartLimit); }
  std::optional<TrayItem> tray_item() const { return tray.wait_for_item(kStartLimit); }

  Sandbox sandbox;
  test_support::PrivateBus bus{sandbox.root()};
  TrayHost tray{bus.address()};
  TestServer server;
  XWindows x;

 private:
  int runs_ = 0;
  std::vector<std::unique_ptr<Program>> programs_;  // last: killed before the rest goes
};

}  // namespace integration
