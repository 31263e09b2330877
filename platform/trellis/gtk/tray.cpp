#include "tray.h"

#include <system_error>

#include "app_core.h"
#include "main_thread.h"
#include "native_menu.h"
#include "tray_icon_folder.h"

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

TrayIconBuilder::TrayIconBuilder(std::string id) {
  spec_.id = std::move(id);
}

TrayIconBuilder& TrayIconBuilder::tooltip(std::string text) {
  spec_.tooltip = std::move(text);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
  spec_.menu = std::move(menu);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::icon(TrayImage image) {
  spec_.icon = std::move(image);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool show) {
  spec_.show_menu_on_left_click = show;
  return *this;
}

TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayEventHandler handler) {
  spec_.on_event = std::move(handler);
  return *this;
}

Result<TrayIcon> TrayIconBuilder::build(const App& app) {
  if (!gtk::on_main_thread()) return Error{"tray icons are built on the main thread"};
  return gtk::Tray::create(app, std::move(spec_));
}

namespace gtk {

Result<TrayIcon> Tray::create(const App& app, TrayIconBuilder::Spec spec) {
  {
    std::lock_guard lock(app.core().trays_mutex);
    if (app.core().trays.contains(spec.id)) {
      return Error{"a tray icon with the id \"" + spec.id + "\" exists already"};
    }
  }
  const IndicatorLibrary& library = indicator_library();
  std::shared_ptr<Tray> tray = make_main_thread_owned(new Tray(app, std::move(spec)));

  if (tray->spec_.icon) {
    auto file = write_tray_image(tray->spec_.id, *tray->spec_.icon);
    if (!file) return file.error();
    tray->icon_file_ = file.value();
  }
  tray->indicator_.reset(
      library.create(tray->spec_.id.c_str(), "", IndicatorLibrary::kCategoryApplicationStatus));
  if (!tray->indicator_) return Error{"the indicator library made no tray icon"};
  if (tray->icon_file_) {
    library.set_icon_theme_path(tray->indicator_.get(), tray->icon_file_->parent_path().c_str());
    library.set_icon_full(tray->indicator_.get(), tray->icon_file_->stem().c_str(),
                          tray->spec_.tooltip.value_or("").c_str());
  }
  // The indicator shows no tooltip and reports no clicks; it always opens its menu.
  tray->menu_ = build_native_menu(app, tray->spec_.menu.value_or(Menu{}));
  library.set_menu(tray->indicator_.get(), GTK_MENU(tray->menu_.get()));
  library.set_status(tray->indicator_.get(), IndicatorLibrary::kStatusActive);

  {
    std::lock_guard lock(app.core().trays_mutex);
    app.core().trays.emplace(tray->spec_.id, tray);
  }
  return TrayIcon(tray);
}

void Tray::remove() {
  indicator_.reset();
  if (menu_) {
    gtk_widget_destroy(menu_.get());
    menu_.reset();
  }
  if (icon_file_) {
    std::error_code ignored;
    std::filesystem::remove(*icon_file_, ignored);
    icon_file_.reset();
  }
}

}  // namespace gtk
}  // namespace trellis
