#pragma once
// GTK menus built from menu data; an activated item reaches the application's menu listeners.

#include <gtk/gtk.h>

#include "trellis/app.h"
#include "trellis/glib_holders.h"
#include "trellis/menu.h"

namespace trellis::gtk {

glib::Shared<GtkWidget> build_native_menu(const App& app, const Menu& menu);

}  // namespace trellis::gtk
