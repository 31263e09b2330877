#pragma once
// The error value of the runtime and the program, and a small value-or-error holder.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace trellis {

struct Error {
  std::string message;
  std::optional<int> os_code = std::nullopt;  // errno, when the system reported the failure

  // The system's message for `code`, carrying the code.
  static Error from_errno(int code);

  // The message, followed by " (os error N)" when the system reported the failure.
  std::string text() const;
};

// Success, or an error with a text.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}  // NOLINT: implicit on purpose
  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

// A value, or an error with a text.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit on purpose
  Result(Error error) : value_(std::move(error)) {}  // NOLINT: implicit on purpose
  bool ok() const { return std::holds_alternative<T>(value_); }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<T>(value_); }
  const T& value() const& { return std::get<T>(value_); }
  T&& value() && { return std::get<T>(std::move(value_)); }
  const Error& error() const { return std::get<Error>(value_); }

 private:
  std::variant<T, Error> value_;
};

}  // namespace trellis
