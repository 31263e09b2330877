#pragma once
// A client of the desktop's notification server ("org.freedesktop.Notifications" on the session
// bus). Every call is asynchronous on the main context and answers through its callback there;
// nothing blocks on the bus. It remembers what this process sent until the server reports it
// closed, the newest kMaxActive at most.
//
// The bus connection is its own, not the process's shared one: when the bus closes it (the bus
// ends, or refuses a message), only the notifications fail, and the next call connects again.
// The shared connection would end the whole process instead.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "notification_content.h"
#include "notification_limits.h"
#include "trellis/glib_holders.h"
#include "trellis/result.h"

namespace trellis::notification {

inline constexpr const char* kServerName = "org.freedesktop.Notifications";
inline constexpr const char* kServerPath = "/org/freedesktop/Notifications";
inline constexpr const char* kServerInterface = "org.freedesktop.Notifications";

class DesktopNotifications : public std::enable_shared_from_this<DesktopNotifications> {
 public:
  using IdCallback = std::function<void(Result<std::uint32_t>)>;
  using DoneCallback = std::function<void()>;

  static std::shared_ptr<DesktopNotifications> create();
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Shows one notification under `app_name`; a notification of this process with the same
  // non-empty tag is replaced. Answers the server's id, or a sentence saying why it failed.
  void notify(const std::string& app_name, const Content& content, IdCallback done);

  // Closes a notification; ids this process did not send, or saw closed, are left alone.
  void close(std::uint32_t id, DoneCallback done);

  // What this process sent and has not seen closed, oldest first.
  const std::vector<Sent>& active() const { return active_.entries(); }

 private:
  struct Ready {
    GDBusConnection* connection = nullptr;  // null when the bus could not be reached
    std::string error;
    bool markup = false;  // the server reads the body as markup
  };
  using ReadyCallback = std::function<void(const Ready&)>;

  DesktopNotifications() = default;
  // Connects to the session bus and learns the server's capabilities, once they are known.
  void when_ready(ReadyCallback callback);
  void query_capabilities();
  void finish_preparing(const Ready& ready);
  void connect();
  void drop_connection();

  static void on_bus(GObject* source, GAsyncResult* result, gpointer data);
  static void on_connection_closed(GDBusConnection* connection, gboolean remote_peer_vanished,
                                   GError* error, gpointer data);
  static void on_capabilities(GObject* source, GAsyncResult* result, gpointer data);
  static void on_notified(GObject* source, GAsyncResult* result, gpointer data);
  static void on_closed_reply(GObject* source, GAsyncResult* result, gpointer data);
  static void on_closed_signal(GDBusConnection* connection, const gchar* sender, const gchar* path,
                               const gchar* interface, const gchar* signal, GVariant* parameters,
                               gpointer data);

  glib::Owned<GDBusConnection> connection_;
  guint closed_subscription_ = 0;
  glib::SignalConnection closed_handler_;
  bool capabilities_known_ = false;
  bool markup_ = false;
  bool preparing_ = false;
  std::vector<ReadyCallback> waiting_;
  ActiveList active_;
};

}  // namespace trellis::notification
