// The floor for the start-up benchmark: the least a WebKitGTK program can do to show a page that
// probes a server and then loads it. Usage: floor SERVER_URL (e.g. http://127.0.0.1:8080)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><meta charset=utf-8><title>Quenlodar</title><p>Connecting…</p><script>"
    "const s = %s;"
    "const c = new AbortController(); const t = setTimeout(() => c.abort(), 8000);"
    "fetch(new URL('/health', s), {mode: 'no-cors', cache: 'no-store', signal: c.signal})"
    ".then(() => { clearTimeout(t); location.href = new URL('/', s).href; })"
    ".catch(() => clearTimeout(t));"
    "</script>";

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quenlodar");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gchar* quoted = g_strdup_printf("\"%s\"", argv[1]);
  gchar* page = g_strdup_printf(kPage, quoted);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "http://localhost/");
  g_free(page);
  g_free(quoted);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
