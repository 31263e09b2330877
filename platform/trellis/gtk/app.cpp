// The application handle: accessors, state, events, window and tray look-up, menu listeners.

#include "trellis/app.h"

#include "app_core.h"
#include "tray.h"
#include "trellis/tray.h"
#include "trellis/window.h"
#include "webview_window.h"

namespace trellis {

// The accessors return references into the shared core, not copies, so they must not outlive it.
const AppContext& App::context() const {
  return core_->context;
}
const Config& App::config() const {
  return core_->context.config;
}
const PackageInfo& App::package_info() const {
  return core_->context.package_info;
}
const PathResolver& App::path() const {
  return core_->paths;
}
// The handle is const but the registry is not: state can be changed through any App.
StateRegistry& App::states() const {
  return core_->states;
}

// The lock covers only the look-up. The window may be gone from the map by the time the caller
// uses the result.
std::optional<Window> App::get_window(std::string_view label) const {
  std::lock_guard lock(core_->windows_mutex);
  auto it = core_->windows.find(label);
  if (it == core_->windows.end()) return std::nullopt;
  return Window(it->second);
}

// A snapshot in the map's order; windows added or removed later do not change it, and the caller
// can walk it without holding the lock.
std::vector<Window> App::windows() const {
  std::lock_guard lock(core_->windows_mutex);
  std::vector<Window> all;
  for (const auto& [label, window] : core_->windows) all.emplace_back(window);
  return all;
}

// Works as get_window does, under the trays' own mutex.
std::optional<TrayIcon> App::tray_by_id(std::string_view id) const {
  std::lock_guard lock(core_->trays_mutex);
  auto it = core_->trays.find(id);
  if (it == core_->trays.end()) return std::nullopt;
  return TrayIcon(it->second);
}

Result<EventId> App::listen(std::string_view event, EventListener listener) const {
  return core_->events.listen(event, std::move(listener));
}

void App::unlisten(EventId id) const {
  core_->events.unlisten(id);
}

Status App::emit(std::string_view event, const nlohmann::json& payload) const {
  return core_->events.emit(event, payload);
}

// Held by shared pointer so that dispatch_menu_event can copy the list cheaply and keep each
// listener alive while it runs.
void App::on_menu_event(MenuListener listener) const {
  std::lock_guard lock(core_->menu_mutex);
  core_->menu_listeners.push_back(std::make_shared<MenuListener>(std::move(listener)));
}

namespace gtk {

// Calls the listeners in the order they were added, on the calling thread. An exception from one
// leaves the function, and those after it are not called.
void dispatch_menu_event(App& app, const MenuEvent& event) {
  std::vector<std::shared_ptr<MenuListener>> listeners;
  {
    // The list is copied and the lock released before any call, so a listener may add another; the
    // new one is first called for the next event dispatched.
    std::lock_guard lock(app.core().menu_mutex);
    listeners = app.core().menu_listeners;
  }
  for (const auto& listener : listeners) (*listener)(app, event);
}

}  // namespace gtk
}  // namespace trellis
