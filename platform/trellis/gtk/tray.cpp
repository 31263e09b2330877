#include "tray.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

#include "app_core.h"
#include "main_thread.h"
#include "native_menu.h"
#include "tray_icon_folder.h"
#include "trellis/fatal.h"
#include "trellis/session_bus.h"

namespace trellis {

TrayImage TrayImage::copy_of(const Icon& icon) {
  return TrayImage{{icon.rgba.begin(), icon.rgba.end()}, icon.width, icon.height};
}

const std::string& TrayIcon::id() const {
  return impl_->id();
}
App TrayIcon::app() const {
  return impl_->app();
}
bool TrayIcon::hosted() const {
  return impl_->hosted();
}

TrayIconBuilder::TrayIconBuilder(std::string id) {
  options_.id = std::move(id);
}

TrayIconBuilder& TrayIconBuilder::tooltip(std::string text) {
  options_.tooltip = std::move(text);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
  options_.menu = std::move(menu);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::icon(TrayImage image) {
  options_.icon = std::move(image);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool show) {
  options_.show_menu_on_left_click = show;
  return *this;
}

TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayEventHandler handler) {
  options_.on_event = std::move(handler);
  return *this;
}

Result<TrayIcon> TrayIconBuilder::build(const App& app) {
  if (!gtk::on_main_thread()) return Error{"tray icons are built on the main thread"};
  return gtk::Tray::create(app, std::move(options_));
}

namespace gtk {
namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";

}  // namespace

Result<TrayIcon> Tray::create(const App& app, TrayIconBuilder::Options options) {
  {
    std::lock_guard lock(app.core().trays_mutex);
    if (app.core().trays.contains(options.id)) {
      return Error{"a tray icon with the id \"" + options.id + "\" exists already"};
    }
  }
  indicator_library();  // a desktop without an indicator library ends the program here
  std::shared_ptr<Tray> tray = make_main_thread_owned(new Tray(app, std::move(options)));
  if (tray->options_.icon) {
    auto file = write_tray_image(tray->options_.id, *tray->options_.icon);
    if (!file) return file.error();
    tray->icon_file_ = std::move(file.value());
  }
  {
    std::lock_guard lock(app.core().trays_mutex);
    app.core().trays.emplace(tray->options_.id, tray);
  }
  // The first menu loads the theme and the fonts of GTK and the indicator asks the desktop for its
  // tray: together long enough to hold up the first window, so the icon goes on the panel once
  // the main loop has nothing more urgent to do.
  post_to_main_when_idle([weak = std::weak_ptr<Tray>(tray)] {
    if (auto tray = weak.lock()) tray->show();
  });
  return TrayIcon(tray);
}

void Tray::show() {
  // The indicator reaches the panel over the session bus; without one there is no panel to reach.
  if (removed_ || indicator_ || !session_bus_address()) return;
  make_indicator();
  if (watcher_watch_ == 0) {
    // The indicator library follows the desktop's tray itself, but says nothing when the tray is
    // there and the item has still not been taken.
    watcher_watch_ =
        g_bus_watch_name(G_BUS_TYPE_SESSION, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                         on_watcher_appeared, on_watcher_vanished, this, nullptr);
  }
}

void Tray::make_indicator() {
  const IndicatorLibrary& library = indicator_library();
  indicator_.reset(
      library.create(options_.id.c_str(), "", IndicatorLibrary::kCategoryApplicationStatus));
  if (!indicator_) {
    std::fprintf(stderr, "trellis: the indicator library made no tray icon \"%s\"\n",
                 options_.id.c_str());
    return;
  }
  g_signal_connect(indicator_.get(), "connection-changed", G_CALLBACK(on_connection_changed), this);
  if (icon_file_) {
    library.set_icon_theme_path(indicator_.get(), icon_file_->parent_path().c_str());
    library.set_icon_full(indicator_.get(), icon_file_->stem().c_str(),
                          options_.tooltip.value_or("").c_str());
  }
  // The indicator shows no tooltip and reports no clicks; it always opens its menu.
  menu_ = build_native_menu(app_, options_.menu.value_or(Menu{}));
  library.set_menu(indicator_.get(), GTK_MENU(menu_.get()));
  library.set_status(indicator_.get(), IndicatorLibrary::kStatusActive);
}

void Tray::drop_indicator() {
  hosted_ = false;
  if (indicator_) {
    g_signal_handlers_disconnect_by_data(indicator_.get(), this);
    // An item that never reached the tray may be held by a reference that the library never drops
    // (see on_registration_overdue): disposing it takes it off the bus and ends its watch on the
    // tray, so that it cannot turn up beside its successor when the tray restarts.
    gboolean reached = FALSE;
    g_object_get(indicator_.get(), "connected", &reached, nullptr);
    if (reached == FALSE) g_object_run_dispose(G_OBJECT(indicator_.get()));
    indicator_.reset();
  }
  if (menu_) {
    gtk_widget_destroy(menu_.get());
    menu_.reset();
  }
}

void Tray::expect_registration() {
  if (removed_ || hosted_ || !watcher_present_ || overdue_timer_ != 0) return;
  overdue_timer_ = g_timeout_add_seconds(wait_seconds_, on_registration_overdue, this);
}

void Tray::stop_expecting() {
  if (overdue_timer_ != 0) g_source_remove(overdue_timer_);
  overdue_timer_ = 0;
}

void Tray::on_connection_changed(AppIndicator*, gboolean connected, gpointer data) {
  auto* self = static_cast<Tray*>(data);
  guard("tray: the indicator's connection changed", [&] {
    // True once the tray's watcher has accepted the item; false when the watcher is gone.
    self->hosted_ = connected != FALSE;
    if (self->hosted_) {
      self->stop_expecting();
      self->wait_seconds_ = kFirstWaitSeconds;
    } else {
      self->expect_registration();
    }
  });
}

void Tray::on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer data) {
  auto* self = static_cast<Tray*>(data);
  guard("tray: the desktop's tray appeared", [&] {
    self->watcher_present_ = true;
    self->expect_registration();
  });
}

// Also called when there is no session bus at all.
void Tray::on_watcher_vanished(GDBusConnection*, const char*, gpointer data) {
  auto* self = static_cast<Tray*>(data);
  guard("tray: the desktop's tray vanished", [&] {
    self->watcher_present_ = false;
    self->stop_expecting();
    self->wait_seconds_ = kFirstWaitSeconds;
  });
}

// The indicator library looks up the session bus twice at once, for its own connection and for
// its watch on the tray's name. When the watch answers first (a loaded machine), the library asks
// for the tray on the connection it does not have yet, gets nothing, and never registers the item;
// it also keeps a reference to itself that it never drops. A new item looks the bus up anew.
gboolean Tray::on_registration_overdue(gpointer data) {
  auto* self = static_cast<Tray*>(data);
  guard("tray: the item was not taken", [&] {
    self->overdue_timer_ = 0;
    if (self->removed_ || self->hosted_ || !self->watcher_present_) return;
    self->drop_indicator();
    self->wait_seconds_ = std::min(self->wait_seconds_ * 2, kLongestWaitSeconds);
    self->make_indicator();
    self->expect_registration();
  });
  return G_SOURCE_REMOVE;
}

void Tray::remove() {
  removed_ = true;
  stop_expecting();
  if (watcher_watch_ != 0) {
    g_bus_unwatch_name(watcher_watch_);
    watcher_watch_ = 0;
  }
  drop_indicator();
  if (icon_file_) {
    std::error_code ignored;
    std::filesystem::remove(*icon_file_, ignored);
    icon_file_.reset();
  }
}

}  // namespace gtk
}  // namespace trellis
