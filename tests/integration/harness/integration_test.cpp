/*
 * Launches runs of the program inside the fixture's sandbox and waits for their windows and tray
 * items. Each start goes through launch, which keeps the run in programs_, so returned references
 * last as long as the fixture. The waiting helpers poll until a limit and return an empty optional
 * on timeout, leaving the caller to assert.
 */
#include "integration_test.h"

#include <cstdlib>

namespace integration {

void IntegrationTest::SetUp() {
  sandbox.choose_server(server.origin());
}

std::vector<std::string> IntegrationTest::environment() const {
  const char* display = std::getenv("DISPLAY");
  auto env = sandbox.environment(
      bus.address(), display != nullptr ? std::optional<std::string>(display) : std::nullopt);
  // GTK reads pointer events through XInput 2, which events sent to a window do not reach.
  if (clicks_from_the_harness_) env.push_back("GDK_CORE_DEVICE_EVENTS=1");
  return env;
}

Program& IntegrationTest::start(const std::vector<std::string>& arguments) {
  return launch(arguments, environment());
}

Program& IntegrationTest::start_with(const std::map<std::string, std::string>& replaced) {
  std::vector<std::string> env;
  for (const auto& entry : environment()) {
    // Inherited entries with a replaced name are dropped first, so the environment never holds two
    // values for one variable.
    if (!replaced.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : replaced) env.push_back(name + "=" + value);
  return launch({}, env);
}

Program& IntegrationTest::launch(const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment) {
  // Runs are named "run-1", "run-2" and so on. Each is held by pointer, so growing the vector does
  // not move a Program that a test still refers to.
  programs_.push_back(std::make_unique<Program>(arguments, environment, sandbox.root(),
                                                "run-" + std::to_string(++runs_)));
  return *programs_.back();
}

std::optional<Ended> IntegrationTest::second_start(const std::vector<std::string>& arguments) {
  // The ended run stays last in programs_, so tray_item() called afterwards looks for this run's
  // item, not the first one's.
  return start(arguments).wait(kActionLimit);
}

std::optional<Window> IntegrationTest::main_window(Program& program) {
  std::optional<Window> window;
  eventually([&] { return (window = x.find(program.pid(), "Quenlodar")).has_value(); },
             kStartLimit);
  return window;
}

bool IntegrationTest::click_in_window(Program& program) {
  const auto window = main_window(program);
  if (!window) return false;
  const auto size = x.size(*window);
  if (!size) return false;
  x.click(*window, {size->width / 2, size->height / 2});
  return true;
}

std::optional<TrayItem> IntegrationTest::menu_of(const Program& program) const {
  std::optional<TrayItem> item;
  eventually(
      [&] {
        // A zero wait leaves the polling to eventually. The item is stored only once its menu has
        // at least three labels, so a timeout returns nothing even if an item was seen.
        auto own = tray.wait_for_item(0ms, program.pid());
        if (!own || tray.menu_labels(*own).size() < 3) return false;
        item = own;
        return true;
      },
      kStartLimit);
  return item;
}

void IntegrationTest::start_and_hide_on_server_page(Program*& program,
                                                    std::optional<Window>& window) {
  // The out-parameters are filled before the assertions that follow them, since a failed ASSERT
  // returns from this function at once.
  program = &start();
  window = main_window(*program);
  ASSERT_TRUE(window);
  ASSERT_TRUE(wait_for_server_page());
  ASSERT_TRUE(menu_of(*program)) << "no tray item; the run wrote: " << program->error_output();
  x.request_close(*window);
  ASSERT_TRUE(eventually([&] { return !x.mapped(*window); }, kActionLimit));
}

}  // namespace integration
