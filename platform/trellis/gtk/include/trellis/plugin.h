#pragma once
// The interface of a framework plugin. Plugins are initialized while the application is built, in
// the order they were registered; every call but initialize happens on the main thread.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "trellis/result.h"

namespace trellis {

class App;
class Invocation;
class RunEvent;
class Window;

class Plugin {
 public:
  virtual ~Plugin() = default;

  // The name under which pages call the plugin's commands: "plugin:<name>|<command>".
  virtual std::string name() const = 0;

  // Called once while the application is built, with the plugin's entry of the configuration's
  // plugin settings (null when there is none). An error fails the build.
  virtual Status initialize(App& /*app*/, const nlohmann::json& /*settings*/) { return {}; }

  // A page script of the plugin's own, injected after the context's page scripts.
  virtual std::optional<std::string> page_script() const { return std::nullopt; }

  // A window has just been built (before its first page loads).
  virtual void on_window_created(App& /*app*/, Window& /*window*/) {}

  // Every run event, before the program's run-event callback sees it.
  virtual void on_run_event(App& /*app*/, RunEvent& /*event*/) {}

  // A command "plugin:<name>|<command>" that passed the authority. Answer through the
  // invocation's responder and return true; false when the plugin does not serve the command.
  virtual bool handle_command(Invocation& /*call*/) { return false; }

  // The loop has ended; the process exits after every plugin's exit work.
  virtual void on_exit(App& /*app*/) {}
};

}  // namespace trellis
