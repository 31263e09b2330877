// The tray icon over the indicator library, its menu and its private image folder.

#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <functional>

#include "app_harness.h"
#include "indicator_library.h"
#include "tray.h"
#include "trellis/tray.h"

namespace {

// Takes a tray icon through the whole life of a child process, then looks for leftovers on disk.
// The child's setup hook builds the icon and inspects its image file at once, but leaves the menu
// checks to a low-priority idle callback, because the native menu does not exist yet. The parent
// lists the tray folders after the child has ended, when none may remain. A second pair gives the
// library loader names that cannot be found and matches the abort text, then loads the default
// names in the parent itself.
std::vector<std::filesystem::path> tray_folders() {
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(test::scratch() / "runtime")) {
    if (entry.path().filename().string().starts_with("trellis-tray-")) {
      folders.push_back(entry.path());
    }
  }
  return folders;
}

}  // namespace

DISPLAY_CHILD(tray_child) {
  trellis::Builder builder;
  // Filled by the menu listener and read by the idle check; it lives in this frame, which outlasts
  // run_app.
  std::vector<std::string> activated;
  builder.setup([&](trellis::App& app) -> trellis::Status {
    app.on_menu_event(
        [&](trellis::App&, const trellis::MenuEvent& event) { activated.push_back(event.id); });
    trellis::Menu menu;
    menu.append({"tray-open", "Open", true}).append_separator().append({"quit", "Quit", true});
    // Sixteen bytes make 2 x 2 pixels of four bytes each, matching the size passed to the icon
    // below.
    const std::array<std::uint8_t, 16> pixels{255, 0, 0,   255, 0, 255, 0, 255,
                                              0,   0, 255, 255, 9, 9,   9, 255};
    auto tray = trellis::TrayIconBuilder("main-tray")
                    .tooltip("Trellis")
                    .menu(menu)
                    .icon(trellis::TrayImage{{pixels.begin(), pixels.end()}, 2, 2})
                    .show_menu_on_left_click(false)
                    .build(app);
    // An error returned from setup aborts the program, so the parent sees a child that did not
    // exit normally.
    if (!tray) return tray.error();
    CHECK(app.tray_by_id("main-tray").has_value());
    CHECK(!trellis::TrayIconBuilder("main-tray").build(app).ok());  // ids are unique

    // The image: a PNG in a private folder of the runtime folder.
    const auto& file = tray.value().impl().icon_file();
    CHECK(file.has_value());
    if (file) {
      struct stat info {};
      // The mask drops the file-type bits; 0700 leaves access to the owner alone.
      CHECK(stat(file->parent_path().c_str(), &info) == 0 && (info.st_mode & 0777) == 0700);
      CHECK_EQ(file->parent_path().parent_path(), test::scratch() / "runtime");
      // Decoding the file shows that it is a readable image and not merely present.
      GdkPixbuf* image = gdk_pixbuf_new_from_file(file->c_str(), nullptr);
      CHECK(image != nullptr);
      if (image != nullptr) {
        CHECK_EQ(gdk_pixbuf_get_width(image), 2);
        g_object_unref(image);
      }
    }

    // The icon and its menu go on the panel once the main loop is idle.
    CHECK(tray.value().impl().native_menu() == nullptr);
    // Copies of the app and the icon go into the callback because it runs after setup has
    // returned.
    auto* check_menu = new std::function<void()>([&activated, app, icon = tray.value()] {
      // The menu: three entries; activating an item reaches the application's listeners.
      GtkWidget* native = icon.impl().native_menu();
      CHECK(native != nullptr);
      GList* items =
          native != nullptr ? gtk_container_get_children(GTK_CONTAINER(native)) : nullptr;
      // A null menu gives a null list of length 0, so this check fails without a crash and the
      // items below are skipped.
      CHECK_EQ(g_list_length(items), 3u);
      if (g_list_length(items) == 3) {
        CHECK(GTK_IS_SEPARATOR_MENU_ITEM(g_list_nth_data(items, 1)));
        // Activated in reverse, entry 2 before entry 0, so the expected order "quit", "tray-open"
        // shows that each item carries its own id.
        gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(items, 2)));
        gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(items, 0)));
      }
      // Frees the list alone; the menu still owns the items.
      g_list_free(items);
      CHECK(activated == std::vector<std::string>({"quit", "tray-open"}));
      test::finish(app);
    });
    // Low priority lets the pending default-idle work, which puts up the menu, go first. The
    // destroy callback frees the function when the source is removed, so the callback itself must
    // not.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        check_menu, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    return {};
  });
  return test::run_app(builder, test::make_context({}, {}, {}));
}

DISPLAY_CASE(tray) {
  auto child = test::run_child("tray_child");
  CHECK(child.exited);
  CHECK_EQ(child.status, 0);
  CHECK(tray_folders().empty());  // removed at exit
  return 0;
}

DISPLAY_CHILD(tray_library_missing_child) {
  const std::array<const char*, 2> names{"libtrellis-missing-one.so.1",
                                         "libtrellis-missing-two.so"};
  (void)trellis::gtk::load_indicator_library(names);
  // Reached if the loader returns, which leaves no SIGABRT for the parent to find.
  return 0;
}

DISPLAY_CASE(tray_library_missing) {
  auto child = test::run_child("tray_library_missing_child");
  CHECK_EQ(child.signal, SIGABRT);
  const std::string expected =
      "Failed to load ayatana-appindicator3 or appindicator3 dynamic library\n"
      "libtrellis-missing-one.so.1: cannot open shared object file: No such file or directory\n"
      "libtrellis-missing-two.so: cannot open shared object file: No such file or directory\n";
  // One unbroken match covers the heading and both loader errors, so the names must be tried, and
  // reported, in the order given.
  CHECK(child.err.find(expected) != std::string::npos);
  // The real names load here.
  CHECK(trellis::gtk::load_indicator_library(trellis::gtk::default_indicator_library_names())
            .create != nullptr);
  return 0;
}
