#pragma once
// A tray icon on the indicator library. Main thread only.

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "indicator_library.h"
#include "trellis/glib_holders.h"
#include "trellis/tray.h"

namespace trellis::gtk {

class Tray {
 public:
  static Result<TrayIcon> create(const App& app, TrayIconBuilder::Options options);
  ~Tray() { remove(); }

  const std::string& id() const { return options_.id; }
  App app() const { return app_; }
  GtkWidget* native_menu() const { return menu_.get(); }  // none until shown
  const std::optional<std::filesystem::path>& icon_file() const { return icon_file_; }
  // Whether the desktop's tray has taken the icon. Any thread.
  bool hosted() const { return hosted_.load(); }

  // Puts the icon with its menu on the panel; the main loop calls it once after create.
  void show();

  // Takes the icon off the panel and deletes its image.
  void remove();

 private:
  Tray(App app, TrayIconBuilder::Options options)
      : app_(std::move(app)), options_(std::move(options)) {}

  void make_indicator();
  void drop_indicator();
  // A tray that is there but has not taken the icon gets a new one after a while.
  void expect_registration();
  void stop_expecting();

  static void on_connection_changed(AppIndicator*, gboolean connected, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const char*, gpointer self);
  static gboolean on_registration_overdue(gpointer self);

  // How long the desktop's tray may take to accept the item before it is made again; the wait
  // doubles with each new item up to the longest.
  static constexpr guint kFirstWaitSeconds = 5;
  static constexpr guint kLongestWaitSeconds = 60;

  App app_;
  TrayIconBuilder::Options options_;
  glib::Owned<AppIndicator> indicator_;
  glib::Shared<GtkWidget> menu_;
  std::optional<std::filesystem::path> icon_file_;
  bool removed_ = false;

  std::atomic<bool> hosted_ = false;
  bool watcher_present_ = false;
  guint watcher_watch_ = 0;
  guint overdue_timer_ = 0;
  guint wait_seconds_ = kFirstWaitSeconds;
};

}  // namespace trellis::gtk
