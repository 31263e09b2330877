#pragma once
// An input/output failure: the system's error number with its message, or a failure of our own.

#include <optional>
#include <string>

namespace quenlodar {

struct IoError {
  std::optional<int> os_code;  // errno, when the system reported the failure
  std::string description;

  // The system's message followed by " (os error N)", or the description alone.
  std::string text() const;

  static IoError from_errno(int code);
  static IoError other(std::string description) { return {std::nullopt, std::move(description)}; }
};

}  // namespace quenlodar
