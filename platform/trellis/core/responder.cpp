/*
 * Gives a command one answer, however many copies of its responder exist. The copies share one
 * state, whose atomic flag lets the first answer through and drops later ones. When the last copy
 * goes without an answer, the state's destructor delivers an error, so that the page is not left
 * waiting.
 */
#include "trellis/responder.h"

#include <atomic>

namespace trellis {

struct Responder::State {
  State(std::string command, Deliver deliver)
      : command(std::move(command)), deliver(std::move(deliver)) {}
  ~State() {
    if (!answered.exchange(true)) {
      try {
        deliver(false, "command " + command + " returned no answer");
      } catch (...) {  // NOLINT: a destructor must not throw; the page then sees no answer
      }
    }
  }
  void finish(bool ok, std::string text) {
    // The exchange lets one thread win. The flag is set before delivery, so answered() can be true
    // while `deliver` is still running.
    if (answered.exchange(true)) return;
    deliver(ok, std::move(text));
  }

  std::string command;
  Deliver deliver;
  std::atomic<bool> answered{false};
};

Responder::Responder(std::string command, Deliver deliver)
    : state_(std::make_shared<State>(std::move(command), std::move(deliver))) {}

void Responder::resolve(const nlohmann::json& value) const {
  state_->finish(true, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Responder::resolve_json_text(std::string json_text) const {
  // Checked first because the text is passed on as it stands; a failed check uses up the one
  // answer with an error.
  if (!nlohmann::json::accept(json_text)) {
    state_->finish(false, "command " + state_->command + " answered with text that is not JSON");
    return;
  }
  state_->finish(true, std::move(json_text));
}

void Responder::reject(std::string message) const {
  state_->finish(false, std::move(message));
}

bool Responder::answered() const {
  return state_->answered.load();
}

}  // namespace trellis
