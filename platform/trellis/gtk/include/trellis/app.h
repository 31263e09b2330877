#pragma once
// The application: a builder that takes plugins, one command handler and a setup hook, and the
// application handle that runs the GTK event loop. An App is a cheap, copyable handle that may be
// used from any thread; window operations from other threads are posted to the main loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "trellis/context.h"
#include "trellis/events.h"
#include "trellis/menu.h"
#include "trellis/paths.h"
#include "trellis/result.h"
#include "trellis/run_event.h"
#include "trellis/state.h"

namespace trellis {

class App;
class Invocation;
class Plugin;
class TrayIcon;
class Window;

namespace gtk {
struct AppCore;
}

using SetupHook = std::function<Status(App&)>;
using CommandHandler = std::function<void(Invocation&)>;
using RunEventHandler = std::function<void(App&, RunEvent&)>;
using MenuListener = std::function<void(App&, const MenuEvent&)>;

class App {
 public:
  explicit App(std::shared_ptr<gtk::AppCore> core) : core_(std::move(core)) {}

  const AppContext& context() const;
  const Config& config() const;
  const PackageInfo& package_info() const;
  const PathResolver& path() const;

  // Managed state, one value per type (StateRegistry): the first registration is kept.
  template <class T>
  bool manage(T value) const {
    return states().manage(std::move(value));
  }
  template <class T, class... Args>
  bool manage_in_place(Args&&... args) const {
    return states().emplace<T>(std::forward<Args>(args)...);
  }
  // A missing state is fatal and names the type.
  template <class T>
  T& state() const {
    return states().get<T>();
  }
  template <class T>
  T* try_state() const {
    return states().try_get<T>();
  }

  // The window with this label; none when there is no such window.
  std::optional<Window> get_window(std::string_view label) const;
  std::vector<Window> windows() const;
  std::optional<TrayIcon> tray_by_id(std::string_view id) const;

  Result<EventId> listen(std::string_view event, EventListener listener) const;
  void unlisten(EventId id) const;
  Status emit(std::string_view event, const nlohmann::json& payload) const;

  // Adds a listener for the activation of every menu item of the application.
  void on_menu_event(MenuListener listener) const;

  // Asks the loop to end with `code`: plugins' exit work runs and the process exits with it. When
  // the loop is not running to take the request, the exit clean-up runs at once and the process
  // exits here.
  void exit(int code) const;

  // Runs the GTK event loop on the calling (main) thread; never returns. Setup is called once the
  // loop is ready; every run event reaches the plugins, then `on_event`.
  [[noreturn]] void run(RunEventHandler on_event = {}) const;

  gtk::AppCore& core() const { return *core_; }

 private:
  StateRegistry& states() const;
  std::shared_ptr<gtk::AppCore> core_;
};

class Builder {
 public:
  // Makes the per-launch key of the command bridge.
  Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;
  ~Builder();

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& command_handler(CommandHandler handler);
  Builder& setup(SetupHook hook);

  // Opens the display (fatal without one: "Failed to initialize gtk backend!"), takes the context
  // over and initializes the plugins in their registration order.
  Result<App> build(AppContext context);

 private:
  std::string launch_key_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  CommandHandler command_handler_;
  SetupHook setup_;
};

}  // namespace trellis
