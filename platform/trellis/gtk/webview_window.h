#pragma once
// One GTK window holding one WebKit web view. Lives on the main thread: every member function but
// label() is for the main thread only; the Window handle posts calls from other threads.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <whatwg/url.h>

#include "trellis/glib_holders.h"
#include "trellis/window.h"

namespace trellis::gtk {

struct AppCore;

class WebviewWindow : public std::enable_shared_from_this<WebviewWindow> {
 public:
  // Builds the window, registers it under its label and loads its first page.
  static Result<Window> create(const App& app, WindowBuilder::Options options);
  ~WebviewWindow();

  const std::string& label() const { return label_; }
  App app() const { return App(core_.lock()); }
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_.get()); }
  WebKitWebView* web_view() const { return WEBKIT_WEB_VIEW(view_.get()); }
  bool closed() const { return closed_; }
  const std::optional<std::pair<int, int>>& min_size() const { return options_.min_size; }
  // Whether the application's event loop runs (any thread).
  bool loop_running() const;

  Status navigate(const whatwg::Url& url);
  Status eval(const std::string& script);
  Status hide();
  Status show();
  Status unminimize();
  Status set_focus();
  Result<whatwg::Url> url() const;
  std::optional<whatwg::Url> current_url() const;

  // Takes the widgets down; later operations answer that the window is closed.
  void close();

 private:
  WebviewWindow(const std::shared_ptr<AppCore>& core, WindowBuilder::Options options);
  Status build(const whatwg::Url& start);
  // Loads the address as the program's own navigation.
  void load(const whatwg::Url& url);
  // True when `url` is one of the program's loads that WebKit has not yet decided; that one and
  // every older one are then taken off the list.
  bool take_program_load(const whatwg::Url& url);
  Navigation navigation_of(WebKitNavigationAction* action, whatwg::Url url);
  glib::Owned<WebKitUserContentManager> make_content_manager(const App& app);
  void connect_signals();
  Status closed_error() const;

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self);

  std::weak_ptr<AppCore> core_;
  std::string label_;
  WindowBuilder::Options options_;
  glib::Shared<GtkWidget> window_;
  glib::Shared<GtkWidget> view_;
  glib::Shared<WebKitUserContentManager> content_;
  std::vector<glib::SignalConnection> connections_;
  bool closed_ = false;
  // The addresses that the program asked to load, oldest first, until WebKit asks about them.
  std::deque<std::string> program_loads_;
  // The main frame's last committed address.
  std::optional<whatwg::Url> shown_;
};

}  // namespace trellis::gtk
