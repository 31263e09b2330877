/*
 * Builds a GTK menu from menu entries in their order; activating an item sends its id through the
 * application's menu event dispatch.
 */
#include "native_menu.h"

#include "app_core.h"
#include "trellis/fatal.h"

namespace trellis::gtk {
namespace {

struct Activation {
  App app;
  std::string id;
};

void on_activate(GtkMenuItem*, gpointer data) {
  guard("menu event", [data] {
    auto* activation = static_cast<Activation*>(data);
    dispatch_menu_event(activation->app, MenuEvent{activation->id});
  });
}

}  // namespace

glib::Shared<GtkWidget> build_native_menu(const App& app, const Menu& menu) {
  // A new menu starts with a floating reference; sinking it makes it ours, and adopt takes that
  // one over.
  auto native = glib::Shared<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
  for (const auto& entry : menu.entries()) {
    GtkWidget* item = nullptr;
    if (entry.separator) {
      item = gtk_separator_menu_item_new();
    } else {
      item = gtk_menu_item_new_with_label(entry.item.text.c_str());
      gtk_widget_set_sensitive(item, entry.item.enabled);
      // Each item owns its Activation, freed by the closure's destroy callback when the handler
      // goes away, so the source menu need not outlive this call.
      g_signal_connect_data(
          item, "activate", G_CALLBACK(on_activate), new Activation{app, entry.item.id},
          [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags{});
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(native.get()), item);
  }
  gtk_widget_show_all(native.get());
  return native;
}

}  // namespace trellis::gtk
