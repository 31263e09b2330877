#pragma once
// What a desktop's tray would be on the private bus: a StatusNotifierWatcher that takes the
// registrations of tray items, and a host that reads an item's menu and clicks its entries.

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "loop_thread.h"

namespace integration {

struct TrayItem {
  std::string bus_name;
  std::string object_path;
};

class TrayHost {
 public:
  explicit TrayHost(const std::string& bus_address);
  ~TrayHost();
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  // The newest item that the process `owner` registered. An earlier run's item stays listed after
  // that run ends, so a later run's caller names its own process.
  std::optional<TrayItem> wait_for_item(std::chrono::milliseconds limit, pid_t owner) const;
  // How many times the process `owner` has registered an item.
  std::size_t registrations(pid_t owner) const;

  // The desktop's tray goes away (gives up the watcher's name), as when its panel ends, and comes
  // back (takes the name again).
  void leave();
  void rejoin();
  // The labels of the item's menu entries, in order (separators have none and are left out).
  std::vector<std::string> menu_labels(const TrayItem& item) const;
  // Sends "clicked" to the menu entry with this label; false when there is none.
  bool click(const TrayItem& item, const std::string& label) const;

 private:
  static void on_method_call(GDBusConnection*, const char* sender, const char*, const char*,
                             const char* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                   const char* property, GError**, gpointer self);
  // Calls a method of the bus itself that answers a number; a failure ends the test run.
  void call_bus(const char* method, GVariant* parameters, const char* failure) const;
  std::optional<pid_t> process_of(const std::string& bus_name) const;
  std::optional<std::string> menu_path(const TrayItem& item) const;
  GVariant* layout(const TrayItem& item, const std::string& menu) const;
  // The id and label of each labelled entry of the menu, depth first.
  std::vector<std::pair<int, std::string>> entries(const TrayItem& item,
                                                   const std::string& menu) const;

  LoopThread loop_;
  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0;
  mutable std::mutex mutex_;
  std::vector<TrayItem> items_;
};

}  // namespace integration
