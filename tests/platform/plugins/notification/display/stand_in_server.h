#pragma once
// A stand-in desktop notification server: owns "org.freedesktop.Notifications" on the private
// bus through a connection of its own and records what it is asked. Its replies run on the main
// context, so the test spins that context to let it answer.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace notify_test {

struct NotifyRecord {
  std::string app_name;
  std::uint32_t replaces_id = 0;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::int32_t expire_timeout = 0;
  std::uint32_t id = 0;  // the id answered
};

class StandInServer {
 public:
  explicit StandInServer(std::vector<std::string> capabilities = {"body"});
  ~StandInServer();
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;

  const std::vector<NotifyRecord>& notified() const { return notified_; }
  const std::vector<std::uint32_t>& close_requests() const { return close_requests_; }

  // The user dismissed a notification: emits NotificationClosed with reason 2.
  void dismiss(std::uint32_t id);

  // From now on Notify calls are recorded but not answered; `on_held` runs after each arrives.
  void hold_notify(std::function<void()> on_held);
  // Leaves the bus at once, answering nothing it holds.
  void drop_off();

 private:
  static void on_method(GDBusConnection* connection, const gchar* sender, const gchar* path,
                        const gchar* interface, const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer self);
  void closed(std::uint32_t id, std::uint32_t reason);

  std::vector<std::string> capabilities_;
  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0;
  std::uint32_t next_id_ = 1;
  std::vector<NotifyRecord> notified_;
  std::vector<std::uint32_t> close_requests_;
  std::function<void()> on_held_;
  std::vector<GDBusMethodInvocation*> held_;
  bool gone_ = false;
};

}  // namespace notify_test
