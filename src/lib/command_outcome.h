#pragma once

#include <string>

namespace quenlodar {

// The answer of a page command: a JSON text when it succeeded, else the rejection text that the
// bridge sends as a JSON string.
struct CommandOutcome {
  bool ok = false;
  std::string body;

  static CommandOutcome resolve(std::string json) { return {true, std::move(json)}; }
  static CommandOutcome reject(std::string text) { return {false, std::move(text)}; }
};

}  // namespace quenlodar
