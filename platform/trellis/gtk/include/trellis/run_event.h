#pragma once
// What the event loop reports to plugins and to the program's run-event callback.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace trellis {

class RunEvent {
 public:
  enum class Kind : std::uint8_t {
    Ready,                 // the loop runs; setup has been called
    WindowCloseRequested,  // window_label() names the window; prevent() keeps it open
    ExitRequested,         // exit_code(): the code of App::exit, none when the last window closed
    Exit,                  // the loop has ended; the process exits after this event
  };

  static RunEvent ready() { return RunEvent(Kind::Ready); }
  static RunEvent close_requested(std::string label) {
    RunEvent event(Kind::WindowCloseRequested);
    event.window_label_ = std::move(label);
    return event;
  }
  static RunEvent exit_requested(std::optional<int> code) {
    RunEvent event(Kind::ExitRequested);
    event.exit_code_ = code;
    return event;
  }
  static RunEvent exit() { return RunEvent(Kind::Exit); }

  Kind kind() const { return kind_; }
  const std::string& window_label() const { return window_label_; }
  std::optional<int> exit_code() const { return exit_code_; }

  // Keeps a window open on WindowCloseRequested, or the loop running on an ExitRequested that has
  // no code. An exit asked for with a code always ends the loop.
  void prevent() { prevented_ = true; }
  bool prevented() const { return prevented_; }

 private:
  explicit RunEvent(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string window_label_;
  std::optional<int> exit_code_;
  bool prevented_ = false;
};

}  // namespace trellis
