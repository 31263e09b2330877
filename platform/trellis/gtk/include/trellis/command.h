#pragma once
// A page's command call as native handlers see it.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "trellis/app.h"
#include "trellis/responder.h"
#include "trellis/window.h"

namespace trellis {

class Invocation {
 public:
  Invocation(App app, Window window, std::string key, std::string command, nlohmann::json args,
             Responder responder);

  // The full command key ("plugin:<name>|<cmd>" or a bare name) and the command name alone.
  const std::string& key() const { return key_; }
  const std::string& command() const { return command_; }
  const nlohmann::json& args() const { return args_; }
  const App& app() const { return app_; }
  // The calling window and its web view (one web view a window, labelled like it).
  const Window& window() const { return window_; }
  const std::string& webview_label() const { return window_.label(); }
  const Responder& responder() const { return responder_; }

  void resolve(const nlohmann::json& value) const { responder_.resolve(value); }
  void reject(std::string message) const { responder_.reject(std::move(message)); }

 private:
  App app_;
  Window window_;
  std::string key_;
  std::string command_;
  nlohmann::json args_;
  Responder responder_;
};

}  // namespace trellis
