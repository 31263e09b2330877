#pragma once
// The way a native handler answers a page's command call.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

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

}  // namespace trellis
