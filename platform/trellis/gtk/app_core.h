#pragma once
// The state behind every App handle. Lives until the process ends.

#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "trellis/app.h"
#include "trellis/glib_holders.h"
#include "trellis/plugin.h"

namespace trellis::gtk {

class WebviewWindow;
class Tray;

// Ending: an exit request was accepted and the loop is on its way out.
enum class LoopState : std::uint8_t { NotStarted, Running, Ending, Ended };

struct AppCore : std::enable_shared_from_this<AppCore> {
  AppCore(AppContext context, std::string launch_key)
      : context(std::move(context)),
        paths(this->context.config.app_identifier),
        launch_key(std::move(launch_key)) {}

  AppContext context;
  PathResolver paths;
  const std::string launch_key;

  // Set while building, read-only afterwards.
  std::vector<std::unique_ptr<Plugin>> plugins;
  CommandHandler command_handler;
  SetupHook setup;

  StateRegistry states;
  EventBus events;

  std::mutex windows_mutex;
  std::map<std::string, std::shared_ptr<WebviewWindow>, std::less<>> windows;

  std::mutex trays_mutex;
  std::map<std::string, std::shared_ptr<Tray>, std::less<>> trays;

  std::mutex menu_mutex;
  std::vector<std::shared_ptr<MenuListener>> menu_listeners;

  // Main thread only.
  RunEventHandler on_run_event;
  glib::OwnedMainLoop loop;
  glib::Owned<WebKitWebContext> web_context;  // made with the first window
  int exit_code = 0;

  std::atomic<LoopState> loop_state{LoopState::NotStarted};
  std::atomic<bool> cleaned_up{false};

  Plugin* plugin_named(std::string_view name) const {
    for (const auto& plugin : plugins) {
      if (plugin->name() == name) return plugin.get();
    }
    return nullptr;
  }
};

// Runs a run event through the plugins, then the program's callback. Main thread.
void dispatch_run_event(App& app, RunEvent& event);

// The loop has been asked to end with a code (main thread).
void request_exit(App& app, std::optional<int> code);

// Removes the tray icons; runs once.
void cleanup_before_exit(AppCore& core);

// Delivers a menu item's activation to the application's listeners (main thread).
void dispatch_menu_event(App& app, const MenuEvent& event);

}  // namespace trellis::gtk
