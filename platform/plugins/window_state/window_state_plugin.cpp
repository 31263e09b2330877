/*
 * Carries window geometry from one run to the next. initialize() loads the file into `saved_`, and
 * on_window_created() applies a window's entry to it and starts tracking its configure events,
 * which keep `normal_` up to date. on_exit() merges the current windows into `saved_` and writes
 * the whole map back, so the entry of a window that was not open in this run survives. The option
 * flags limit what is restored; every aspect is saved whatever they say.
 */
#include <gtk/gtk.h>

#include <vector>

#include "placement.h"
#include "trellis/app.h"
#include "trellis/atomic_file.h"
#include "trellis/window.h"
#include "trellis/window_state.h"
#include "window_state_file.h"

namespace trellis {
namespace {

using window_state::SavedWindow;
using window_state::SavedWindows;

// Under Wayland a client cannot place its windows.
bool can_place_windows() {
  GdkDisplay* display = gdk_display_get_default();
  // The type name is compared as text, so no Wayland-specific GDK call is needed. Without a
  // display nothing can be placed.
  return display != nullptr && !g_str_has_prefix(G_OBJECT_TYPE_NAME(display), "GdkWayland");
}

// The monitors as the placement rules take them, the primary one (where a window without a
// position opens) first.
std::vector<window_state::Monitor> monitors() {
  std::vector<window_state::Monitor> list;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return list;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry;
    GdkRectangle work_area;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    const window_state::Monitor entry{
        {geometry.x, geometry.y, geometry.width, geometry.height},
        {work_area.x, work_area.y, work_area.width, work_area.height}};
    // The primary monitor goes to the front and the others keep GDK's order. With no primary, the
    // first one GDK lists stays first.
    list.insert(monitor == primary ? list.begin() : list.end(), entry);
  }
  return list;
}

// A window shown in its normal state, whose size and position are worth keeping.
bool in_normal_state(GtkWindow* window) {
  if (!gtk_widget_get_visible(GTK_WIDGET(window)) || gtk_window_is_maximized(window)) return false;
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  // A widget that is not realized has no GdkWindow, and so no state to ask for.
  if (native == nullptr) return false;
  const auto state = gdk_window_get_state(native);
  return (state & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED)) == 0;
}

class WindowStatePlugin : public Plugin {
 public:
  explicit WindowStatePlugin(WindowStateOptions options) : options_(std::move(options)) {}

  std::string name() const override { return "window-state"; }

  Status initialize(App& app, const nlohmann::json& /*settings*/) override {
    if (auto path = file_path(app)) {
      // A run killed while it saved left its temporary file.
      remove_stale_temporaries(*path);
      saved_ = window_state::read_saved_windows(*path);
    }
    return {};
  }

  void on_window_created(App& /*app*/, Window& window) override {
    GtkWindow* native = window.gtk_window();
    // Connected before the lookup below, so that a window without a saved entry is tracked too and
    // can be saved at exit. The closure owns the Tracked object and deletes it when the handler
    // goes away.
    g_signal_connect_data(
        native, "configure-event", G_CALLBACK(on_configure), new Tracked{this, window.label()},
        [](gpointer data, GClosure*) { delete static_cast<Tracked*>(data); }, G_CONNECT_AFTER);
    auto it = saved_.find(window.label());
    if (it == saved_.end()) return;
    restore(native, it->second, window.min_inner_size());
  }

  void on_exit(App& app) override {
    const auto path = file_path(app);
    if (!path) return;
    // Must come before the serialization, which writes `saved_` as these calls leave it.
    for (const auto& window : app.windows()) save(window.label(), window.gtk_window());
    (void)write_file_atomically(*path, window_state::serialize_saved_windows(saved_));
  }

 private:
  std::optional<std::filesystem::path> file_path(const App& app) const {
    auto folder = app.path().app_config_dir();
    // Without a configuration folder nothing is read at start and nothing is written at exit.
    if (!folder) return std::nullopt;
    return *folder / options_.file_name;
  }

  void restore(GtkWindow* window, const SavedWindow& saved,
               std::optional<std::pair<int, int>> minimum) const {
    const auto flags = options_.flags;
    if (flags & kStateDecorations) gtk_window_set_decorated(window, saved.decorated);
    const auto screens = monitors();
    // No minimum becomes 0 by 0, which leaves the fitted size as it is.
    const window_state::Size least =
        minimum ? window_state::Size{minimum->first, minimum->second} : window_state::Size{};
    // The size is computed whatever the flags say, so kStateSize is tested afterwards. The
    // position flag goes in as `can_place`, so a position comes back only when it may be used.
    const auto placement = window_state::place_restored(
        saved, screens, least, (flags & kStatePosition) && can_place_windows());
    if ((flags & kStateSize) && placement.size) {
      gtk_window_resize(window, placement.size->width, placement.size->height);
    }
    if (placement.position) gtk_window_move(window, placement.position->x, placement.position->y);
    // Size and position are requested before these states, so that they describe the normal window
    // and not the maximized or fullscreen one.
    if ((flags & kStateMaximized) && saved.maximized) gtk_window_maximize(window);
    if ((flags & kStateFullscreen) && saved.fullscreen) gtk_window_fullscreen(window);
    // A window that was visible is shown; one that was hidden is not hidden again at start.
    if ((flags & kStateVisible) && saved.visible) gtk_widget_show(GTK_WIDGET(window));
  }

  // What a signal handler needs to find its entry in `normal_`. The plugin pointer is not owned:
  // the plugin must outlive the connection.
  struct Tracked {
    WindowStatePlugin* plugin;
    std::string label;
  };

  // Keeps the last normal geometry of each window, to save it for a window that is hidden,
  // maximized or minimized when the loop ends.
  static gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* tracked = static_cast<Tracked*>(data);
    GtkWindow* window = GTK_WINDOW(widget);
    if (in_normal_state(window)) tracked->plugin->normal_[tracked->label] = read_geometry(window);
    // FALSE lets the event go on to other handlers.
    return FALSE;
  }

  struct Geometry {
    int width = 0, height = 0, x = 0, y = 0;
  };

  // GTK reports these in the terms that gtk_window_resize() and gtk_window_move() take, so
  // restore() can hand them back unchanged.
  static Geometry read_geometry(GtkWindow* window) {
    Geometry geometry;
    gtk_window_get_size(window, &geometry.width, &geometry.height);
    gtk_window_get_position(window, &geometry.x, &geometry.y);
    return geometry;
  }

  void save(const std::string& label, GtkWindow* window) {
    // Creates a default entry for a new label; for a known one, the old geometry stays unless it
    // is replaced below.
    SavedWindow& saved = saved_[label];
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    const auto state = native != nullptr ? gdk_window_get_state(native) : GdkWindowState{};
    saved.maximized = gtk_window_is_maximized(window);
    saved.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    saved.visible = gtk_widget_get_visible(GTK_WIDGET(window));
    saved.decorated = gtk_window_get_decorated(window);

    // The live geometry counts only in the normal state. A window that was 800 by 600 and is now
    // maximized is saved as 800 by 600 with `maximized` set, so that unmaximizing it in the next
    // run has a sensible size to return to. If no normal geometry was ever seen, the entry keeps
    // the numbers it had.
    std::optional<Geometry> geometry;
    if (in_normal_state(window)) {
      geometry = read_geometry(window);
    } else if (auto it = normal_.find(label); it != normal_.end()) {
      geometry = it->second;
    }
    if (geometry) {
      saved.width = geometry->width;
      saved.height = geometry->height;
      saved.x = geometry->x;
      saved.y = geometry->y;
    }
  }

  WindowStateOptions options_;
  SavedWindows saved_;
  // The last geometry seen in the normal state, by window label.
  std::map<std::string, Geometry> normal_;
};

}  // namespace

std::unique_ptr<Plugin> window_state_plugin(WindowStateOptions options) {
  return std::make_unique<WindowStatePlugin>(std::move(options));
}

}  // namespace trellis
