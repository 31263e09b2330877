#pragma once
// A page's command call as native handlers see it, and the way they answer it.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "trellis/app.h"
#include "trellis/window.h"

namespace trellis {

// Answers one command call, exactly once: later answers are ignored. When every copy is gone
// without an answer, the page gets an error answer, never silence. Copies may travel to other
// threads; the answer is delivered on the main loop.
class Responder {
 public:
  // Receives the answer: ok with the value's JSON text, or not ok with the error text.
  using Deliver = std::function<void(bool ok, std::string text)>;
  Responder(std::string command, Deliver deliver);

  void resolve(const nlohmann::json& value) const;
  // Resolves with a value already written as JSON text (keeping its key order); text that is not
  // one JSON value rejects the call instead.
  void resolve_json_text(std::string json_text) const;
  void reject(std::string message) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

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
