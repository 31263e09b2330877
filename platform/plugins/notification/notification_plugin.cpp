/*
 * Answers the notification commands of pages by passing them to the desktop's notification
 * service. Sending and closing take callbacks, so those commands keep a responder and reply from
 * the callback, while the other commands reply at once. A request to send is parsed first, then
 * charged to the throttle, and only then sent. initialize has to run before the first
 * notification, because it sets the application name sent with each one.
 */
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop_notifications.h"
#include "notification_content.h"
#include "notification_limits.h"
#include "trellis/app.h"
#include "trellis/command.h"
#include "trellis/notification.h"

namespace trellis {
namespace {

using nlohmann::json;
using notification::Content;
using notification::DesktopNotifications;

// The permission a desktop program holds for its notifications.
constexpr const char* kGranted = "granted";

// Commands of the plugin's interface that a Linux desktop has nothing to serve with.
const std::set<std::string, std::less<>> kUnavailable = {
    "create_channel", "delete_channel",        "list_channels",
    "get_pending",    "register_action_types", "register_listener",
};

class NotificationPlugin : public Plugin {
 public:
  std::string name() const override { return "notification"; }

  Status initialize(App& app, const json& /*settings*/) override {
    const Config& config = app.config();
    // The first name that is not empty wins: the configured product name, the package's display
    // name, then the application identifier, which is taken even when empty.
    if (config.product_name && !config.product_name->empty()) {
      app_name_ = *config.product_name;
    } else if (!app.package_info().display_name.empty()) {
      app_name_ = app.package_info().display_name;
    } else {
      app_name_ = config.app_identifier;
    }
    return {};
  }

  bool handle_command(Invocation& call) override {
    const std::string& command = call.command();
    if (command == "notify" || command == "show") {
      notify(call);
    } else if (command == "batch") {
      batch(call);
    } else if (command == "cancel" || command == "remove_active") {
      close(call);
    } else if (command == "get_active") {
      get_active(call);
    } else if (command == "is_permission_granted") {
      call.resolve(true);
    } else if (command == "request_permission" || command == "permission_state" ||
               command == "check_permissions") {
      call.resolve(kGranted);
    } else if (kUnavailable.contains(command)) {
      call.reject(call.key() + " is not available on this desktop");
    } else {
      // False tells the caller that the command is not one of this plugin's; a rejected command
      // still counts as handled.
      return false;
    }
    return true;
  }

 private:
  void notify(Invocation& call) {
    auto content = notification::read_content(call.args());
    if (!content) return call.reject(content.error().message);
    // Taken after parsing, so a malformed request uses up none of the allowance that all pages
    // share.
    if (!throttle_.take(1)) return call.reject(notification::kTooManyText);
    desktop_->notify(app_name_, content.value(),
                     [responder = call.responder()](Result<std::uint32_t> id) {
                       if (id) {
                         responder.resolve(id.value());
                       } else {
                         responder.reject(id.error().message);
                       }
                     });
  }

  void batch(Invocation& call) {
    auto contents = notification::read_batch(call.args());
    if (!contents) return call.reject(contents.error().message);
    // The whole batch is charged in one step before anything is sent, so a refused batch shows
    // none of its notifications.
    if (!throttle_.take(contents.value().size())) return call.reject(notification::kTooManyText);
    // Shared by the callbacks of one batch and kept alive by them after this method has returned.
    struct Collected {
      std::vector<std::uint32_t> ids;
      std::size_t waiting = 0;
      std::optional<std::string> failure;
    };
    auto collected = std::make_shared<Collected>();
    // Sized up front so that each callback writes to its own index: the ids come back in the order
    // of the request, whatever the order of the answers.
    collected->ids.resize(contents.value().size());
    collected->waiting = contents.value().size();
    // An empty batch starts no callback that could reply, so the reply is given here.
    if (collected->waiting == 0) return call.resolve(json::array());
    for (std::size_t i = 0; i < contents.value().size(); ++i) {
      desktop_->notify(app_name_, contents.value()[i],
                       [collected, i, responder = call.responder()](Result<std::uint32_t> id) {
                         if (id) {
                           collected->ids[i] = id.value();
                         } else if (!collected->failure) {
                           collected->failure = id.error().message;
                         }
                         // The last answer replies for all. In a batch of 3 whose second answer is
                         // a failure, waiting goes 2, 1, 0 and the call is then rejected, even
                         // though the other two were sent successfully.
                         if (--collected->waiting != 0) return;
                         if (collected->failure) {
                           responder.reject(*collected->failure);
                         } else {
                           responder.resolve(collected->ids);
                         }
                       });
    }
  }

  void close(Invocation& call) {
    auto named = notification::read_ids(call.args());
    if (!named) return call.reject(named.error().message);
    std::vector<std::uint32_t> ids;
    // Without ids in the arguments, everything on the active list is closed. The ids are copied
    // out first, so the closing loop does not walk the list itself.
    if (named.value()) {
      ids = *named.value();
    } else {
      for (const auto& sent : desktop_->active()) ids.push_back(sent.id);
    }
    // With nothing to close no callback would run, and the call would stay unanswered.
    if (ids.empty()) return call.resolve(nullptr);
    auto waiting = std::make_shared<std::size_t>(ids.size());
    for (std::uint32_t id : ids) {
      desktop_->close(id, [waiting, responder = call.responder()] {
        // The single reply waits for the last close to report back.
        if (--*waiting == 0) responder.resolve(nullptr);
      });
    }
  }

  void get_active(Invocation& call) {
    json list = json::array();
    for (const auto& sent : desktop_->active()) {
      list.push_back(notification::active_entry(sent.id, sent.content));
    }
    call.resolve(list);
  }

  std::string app_name_;
  notification::Throttle throttle_;  // one for all pages: they share the desktop
  std::shared_ptr<DesktopNotifications> desktop_ = DesktopNotifications::create();
};

}  // namespace

std::unique_ptr<Plugin> notification_plugin() {
  return std::make_unique<NotificationPlugin>();
}

}  // namespace trellis
