/*
 * Handles the page's command to set the badge count by passing it to the dock's launcher entry.
 * The entry is looked up by a desktop id that initialize() derives from the program's file name,
 * and is kept once found. A missing bus, library, id or entry is no error for the page: the call
 * still resolves.
 */
#include <filesystem>
#include <string>

#include "trellis/app.h"
#include "trellis/badge.h"
#include "trellis/badge_count.h"
#include "trellis/command.h"
#include "trellis/session_bus.h"
#include "trellis/window.h"
#include "unity_launcher.h"

namespace trellis {
namespace {

// The program file's name; empty when the system does not say.
std::string program_file_name() {
  std::error_code error;
  // The link's target is the full path: /opt/demo/bin/demo gives demo.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.filename().string();
}

class WindowBadgePlugin : public Plugin {
 public:
  std::string name() const override { return "window"; }

  Status initialize(App& /*app*/, const nlohmann::json& /*settings*/) override {
    if (const auto program = program_file_name(); !program.empty()) {
      desktop_id_ = badge::desktop_id_for(program);
    }
    return {};
  }

  bool handle_command(Invocation& call) override {
    // False leaves the call unanswered; true means that it was rejected or resolved here.
    if (call.command() != "set_badge_count") return false;
    auto request = badge::read_badge_request(call.args());
    if (!request) {
      call.reject(request.error().message);
      return true;
    }
    // The label is only checked to exist: the count goes to the application's one entry, whichever
    // window is named.
    if (request.value().label && !call.app().get_window(*request.value().label)) {
      call.reject("window not found: " + *request.value().label);
      return true;
    }
    // The launcher entry talks to the dock over the session bus.
    const badge::UnityLauncher* launcher =
        session_bus_address() ? badge::UnityLauncher::load() : nullptr;
    if (launcher != nullptr && !desktop_id_.empty()) {
      if (entry_ == nullptr) entry_ = launcher->entry_for(desktop_id_);
      if (entry_ != nullptr) launcher->set_count(entry_, request.value().count);
    }
    call.resolve(nullptr);
    return true;
  }

 private:
  std::string desktop_id_;
  badge::UnityLauncher::Entry* entry_ = nullptr;  // kept, never released
};

}  // namespace

std::unique_ptr<Plugin> window_badge_plugin() {
  return std::make_unique<WindowBadgePlugin>();
}

}  // namespace trellis
