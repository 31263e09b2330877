#pragma once
// The fixture of every integration test: a sandbox, a private bus with a tray host on it, a server
// that settings.json points the program at, and the program's runs, killed when the test ends.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program.h"
#include "sandbox.h"
#include "test_server.h"
#include "test_support/private_bus.h"
#include "test_support/wait.h"
#include "tray_host.h"
#include "x_windows.h"

namespace integration {

using namespace std::chrono_literals;
using test_support::eventually;
using test_support::throughout;

// Limits generous enough for many WebKit processes starting at once on a loaded machine.
constexpr auto kStartLimit = 45s;
constexpr auto kActionLimit = 20s;

class IntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::vector<std::string> environment() const;
  // Starts the program (the first instance, or any later run) and keeps it until the test ends.
  Program& start(const std::vector<std::string>& arguments = {});
  // Starts it without arguments and with some variables of its environment replaced or added.
  Program& start_with(const std::map<std::string, std::string>& replaced);
  // A second start: runs the program with the arguments and waits for it to end.
  std::optional<Ended> second_start(const std::vector<std::string>& arguments);
  // The window titled "Quenlodar" of the run, once it exists.
  std::optional<Window> main_window(Program& program);
  // A person's click in the middle of the run's window. Only runs started after
  // `take_clicks_from_the_harness` read such clicks.
  bool click_in_window(Program& program);
  // Waits until the start page has handed the window to the server's "/".
  bool wait_for_server_page() const { return server.wait_for("/", kStartLimit); }
  // The tray item of the run started last.
  std::optional<TrayItem> tray_item() const {
    return tray.wait_for_item(kStartLimit, programs_.back()->pid());
  }
  // The run's tray item once the tray has read its menu: by then the program has the tray's
  // answer to its registration, so closing the window hides it rather than quitting.
  std::optional<TrayItem> menu_of(const Program& program) const;
  // Starts the program, waits until its window shows the server's "/" and the tray shows the
  // program, then closes the window as a person would and waits until it is hidden. Fails fatally
  // on the way: call it under ASSERT_NO_FATAL_FAILURE.
  void start_and_hide_on_server_page(Program*& program, std::optional<Window>& window);

  // Lets the runs started afterwards read the clicks that the harness sends to their window.
  void take_clicks_from_the_harness() { clicks_from_the_harness_ = true; }

  Sandbox sandbox;
  test_support::PrivateBus bus{sandbox.root()};
  TrayHost tray{bus.address()};
  TestServer server;
  XWindows x;

 private:
  Program& launch(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment);

  int runs_ = 0;
  bool clicks_from_the_harness_ = false;
  std::vector<std::unique_ptr<Program>> programs_;  // last: killed before the rest goes
};

}  // namespace integration
