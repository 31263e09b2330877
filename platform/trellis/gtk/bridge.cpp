#include "bridge.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include "app_core.h"
#include "bridge_message.h"
#include "main_thread.h"
#include "trellis/authority.h"
#include "trellis/command.h"
#include "trellis/glib_holders.h"
#include "webview_window.h"

namespace trellis::gtk {
namespace {

using Reply = glib::Shared<WebKitScriptMessageReply, webkit_script_message_reply_ref,
                           webkit_script_message_reply_unref>;

// The reply channel of one call; its GObjects are released on the main thread.
struct ReplyChannel {
  Reply reply;
  glib::Shared<JSCContext> context;
};

Responder::Deliver deliver_to(std::shared_ptr<ReplyChannel> channel) {
  return [channel = std::move(channel)](bool ok, const std::string& text) {
    run_on_main([channel, answer = ok ? answer_value(text) : answer_error(text)] {
      glib::Owned<JSCValue> value(jsc_value_new_from_json(channel->context.get(), answer.c_str()));
      webkit_script_message_reply_return_value(channel->reply.get(), value.get());
    });
  };
}

std::string message_text(JSCValue* message) {
  glib::OwnedChars text(jsc_value_to_json(message, 0));
  return text ? std::string(text.get()) : std::string();
}

// A page can post wrong keys without pause; the line that tells of them is kept to one a second.
bool time_to_log_a_wrong_key() {
  static std::optional<std::chrono::steady_clock::time_point> last;
  const auto now = std::chrono::steady_clock::now();
  if (last && now - *last < std::chrono::seconds(1)) return false;
  last = now;
  return true;
}

}  // namespace

void warm_up_call_reading() {
  static bool warmed = false;
  if (std::exchange(warmed, true)) return;
  post_to_main_when_idle([] { glib::Owned<JSCContext> context(jsc_context_new()); });
}

void handle_bridge_call(const App& app, const Window& caller, JSCValue* message,
                        WebKitScriptMessageReply* reply) {
  AppCore& core = app.core();
  auto channel = make_main_thread_owned(new ReplyChannel{
      Reply::share(reply), glib::Shared<JSCContext>::share(jsc_value_get_context(message))});

  auto reading = read_envelope(message_text(message), core.launch_key);
  if (!reading.call) {
    Responder refusal("", deliver_to(channel));
    switch (reading.error) {
      case EnvelopeError::WrongKey: {
        if (time_to_log_a_wrong_key()) {
          const auto page_url = caller.impl().current_url();
          const std::string from = page_url ? page_url->href() : std::string("an unknown page");
          std::fprintf(stderr, "trellis: refused a command call with a wrong launch key from %s\n",
                       from.c_str());
        }
        refusal.reject("the call carries a wrong launch key");
        break;
      }
      case EnvelopeError::Malformed:
        refusal.reject("a command call needs a command name and the address of its page");
        break;
      case EnvelopeError::Unreadable:
        refusal.reject("the command call cannot be read as JSON");
        break;
    }
    return;
  }

  // The call is judged by the page that sent it: the address the web view shows is already the next
  // page's as soon as a navigation starts. It must pass for the shown address too, so that a page
  // that learnt the launch key still cannot claim more than its own window's grants.
  CallEnvelope& call = *reading.call;
  Responder responder(call.cmd, deliver_to(channel));
  const auto shown_url = caller.impl().current_url();
  const Caller sender{caller.label(), caller.label(), &call.page};
  const bool allowed =
      shown_url && core.context.authority.allows(call.cmd, sender) &&
      core.context.authority.allows(call.cmd, Caller{caller.label(), caller.label(), &*shown_url});
  if (!allowed) {
    responder.reject(not_allowed_message(call.cmd));
    return;
  }

  if (call.cmd.starts_with("plugin:")) {
    auto target = split_plugin_command(call.cmd);
    Plugin* plugin = target ? core.plugin_named(target->plugin) : nullptr;
    if (plugin != nullptr) {
      Invocation invocation(app, caller, call.cmd, target->command, std::move(call.args),
                            responder);
      if (plugin->handle_command(invocation)) return;
    }
    responder.reject(call.cmd + " is not available in this build");
    return;
  }

  if (!core.command_handler) {
    responder.reject("command " + call.cmd + " not found");
    return;
  }
  Invocation invocation(app, caller, call.cmd, call.cmd, std::move(call.args), responder);
  core.command_handler(invocation);
}

}  // namespace trellis::gtk
