/*
 * Builds a GTK window around one WebKit view and turns WebKit's signals into hooks, events and
 * command calls. create() registers the label, builds the widgets, connects the signals, tells the
 * plugins and only then loads the first page, so the first navigation already meets the hooks.
 * load() lists the program's own addresses and the policy handler matches them, which lets a hook
 * tell them from a page's navigation. close() ends it all, and after it the operations answer an
 * error.
 */
#include "webview_window.h"

#include <algorithm>
#include <iterator>

#include "app_core.h"
#include "bridge.h"
#include "main_thread.h"
#include "page_scripts.h"
#include "trellis/fatal.h"
#include "web_context.h"

namespace trellis::gtk {
namespace {

using UserScript = glib::Owned<WebKitUserScript, webkit_user_script_unref>;

// Runs before the page's own scripts and not in subframes. The two null arguments are the lists of
// allowed and blocked addresses: null means no filter.
UserScript main_frame_script(const std::string& source) {
  return UserScript(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                           nullptr));
}

// None when WebKit gives no request or address, or when the address does not parse.
// on_decide_policy then refuses the navigation and on_create skips the hook.
std::optional<whatwg::Url> request_url(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  if (uri == nullptr) return std::nullopt;
  return whatwg::parse(uri);
}

// More than a handful of the program's loads waiting for WebKit's decision at once means that
// WebKit dropped some of them without one.
constexpr std::size_t kProgramLoadsKept = 8;

NavigationCause cause_of(WebKitNavigationAction* action) {
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationCause::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return NavigationCause::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationCause::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationCause::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationCause::FormResubmitted;
    // Loads that the program starts arrive with this type too, so the type alone cannot tell them
    // from a script's navigation.
    case WEBKIT_NAVIGATION_TYPE_OTHER:
      break;
  }
  return NavigationCause::Other;
}

WebProcessTermination termination_of(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      break;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return WebProcessTermination::ExceededMemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return WebProcessTermination::TerminatedByProgram;
  }
  return WebProcessTermination::Crashed;
}

}  // namespace

// The label is copied before the options are moved, because members initialize in declaration
// order and label_ comes before options_. The core is held weakly, so a window does not keep the
// application alive.
WebviewWindow::WebviewWindow(const std::shared_ptr<AppCore>& core, WindowBuilder::Options options)
    : core_(core), label_(options.label), options_(std::move(options)) {}

WebviewWindow::~WebviewWindow() {
  close();
}

Result<Window> WebviewWindow::create(const App& app, WindowBuilder::Options options) {
  AppCore& core = app.core();
  const auto start = options.url.resolve();
  if (!start) return Error{"the window's URL does not resolve"};
  std::shared_ptr<WebviewWindow> window = make_main_thread_owned(new WebviewWindow(
      std::shared_ptr<AppCore>(app.core().shared_from_this()), std::move(options)));
  {
    // The label is taken before the build, so a second create() with the same label fails without
    // making widgets. The lock ends with this block: build() and the plugin hooks run without it.
    std::lock_guard lock(core.windows_mutex);
    if (core.windows.contains(window->label_)) {
      return Error{"a window labelled \"" + window->label_ + "\" exists already"};
    }
    core.windows.emplace(window->label_, window);
  }
  if (Status status = window->build(*start); !status) {
    std::lock_guard lock(core.windows_mutex);
    core.windows.erase(window->label_);
    return status.error();
  }
  Window handle(window);
  App owner(app);
  for (const auto& plugin : core.plugins) plugin->on_window_created(owner, handle);
  // The page starts loading before the window is shown, so that the web process starts while the
  // window is mapped and drawn.
  window->load(*start);
  if (window->options_.visible) gtk_widget_show(window->window_.get());
  gtk_widget_grab_focus(window->view_.get());
  warm_up_call_reading();
  return handle;
}

glib::Owned<WebKitUserContentManager> WebviewWindow::make_content_manager(const App& app) {
  glib::Owned<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The same name must appear in the signal that connect_signals() listens to, or calls from the
  // page reach no handler.
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content.get(), kBridgeHandlerName, nullptr);

  const AppCore& core = app.core();
  // Order matters: scripts run in the order they are added, first the page API, then the plugins',
  // then the window's own. Only the first group goes through prepare_page_script with the launch
  // key; the others are added as they are.
  std::vector<std::string> scripts;
  for (std::string_view script : core.context.page_api_scripts) {
    scripts.push_back(
        prepare_page_script(script, core.launch_key, core.context.config.global_page_api));
  }
  for (const auto& plugin : core.plugins) {
    if (auto script = plugin->page_script()) scripts.push_back(std::move(*script));
  }
  for (const auto& script : options_.scripts) scripts.push_back(script);
  for (const auto& source : scripts) {
    webkit_user_content_manager_add_script(content.get(), main_frame_script(source).get());
  }
  return content;
}

Status WebviewWindow::build(const whatwg::Url& /*start*/) {
  auto core = core_.lock();
  const App app(core);
  auto content = make_content_manager(app);
  content_ = glib::Shared<WebKitUserContentManager>::adopt(content.release());

  glib::Owned<WebKitSettings> settings(webkit_settings_new());
  // Lets window.open() without a user gesture reach on_create, where the hook sees it with
  // user_gesture false; no window opens either way.
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);

  // The context and the content manager can be given only at construction, so both must be ready
  // by now. g_object_ref_sink turns the widget's floating reference into a real one, which adopt()
  // takes over; the container adds its own later.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                            shared_web_context(*core), "user-content-manager",
                                            content_.get(), "settings", settings.get(), nullptr));
  view_ = glib::Shared<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(view)));

  // GTK itself owns a toplevel window, so this takes a further reference instead of adopting one.
  window_ = glib::Shared<GtkWidget>::share(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = gtk_window();
  gtk_window_set_title(window, options_.title.c_str());
  gtk_window_set_default_size(window, options_.width, options_.height);
  if (options_.min_size) {
    GdkGeometry hints{};
    hints.min_width = options_.min_size->first;
    hints.min_height = options_.min_size->second;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_container_add(GTK_CONTAINER(window), view_.get());
  gtk_widget_show(view_.get());
  connect_signals();
  return {};
}

// The handlers get a bare this pointer, so the connections must be gone before the object is;
// close() sees to that.
void WebviewWindow::connect_signals() {
  connections_.emplace_back(
      window_.get(), g_signal_connect(window_.get(), "delete-event", G_CALLBACK(on_delete), this));
  connections_.emplace_back(view_.get(), g_signal_connect(view_.get(), "load-changed",
                                                          G_CALLBACK(on_load_changed), this));
  connections_.emplace_back(view_.get(), g_signal_connect(view_.get(), "decide-policy",
                                                          G_CALLBACK(on_decide_policy), this));
  connections_.emplace_back(view_.get(),
                            g_signal_connect(view_.get(), "create", G_CALLBACK(on_create), this));
  connections_.emplace_back(view_.get(),
                            g_signal_connect(view_.get(), "web-process-terminated",
                                             G_CALLBACK(on_web_process_terminated), this));
  const std::string signal =
      std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  connections_.emplace_back(content_.get(), g_signal_connect(content_.get(), signal.c_str(),
                                                             G_CALLBACK(on_script_message), this));
}

// closed_ is set first, so a second call, such as the destructor's after a close request, does
// nothing. The handlers are disconnected before the widget is destroyed, so none of them runs on a
// window being torn down.
void WebviewWindow::close() {
  if (closed_) return;
  closed_ = true;
  connections_.clear();
  if (window_) gtk_widget_destroy(window_.get());
}

bool WebviewWindow::loop_running() const {
  auto core = core_.lock();
  return core != nullptr && core->loop_state.load() == LoopState::Running;
}

Status WebviewWindow::closed_error() const {
  return Error{"the window \"" + label_ + "\" is closed"};
}

Status WebviewWindow::navigate(const whatwg::Url& url) {
  if (closed_) return closed_error();
  load(url);
  return {};
}

// The address is listed before WebKit is asked, so the entry exists when the decision comes. With
// eight entries waiting, the oldest makes room for the ninth; this also bounds the list for a
// window without a navigation hook, where nothing takes entries off.
void WebviewWindow::load(const whatwg::Url& url) {
  if (program_loads_.size() == kProgramLoadsKept) program_loads_.pop_front();
  program_loads_.push_back(url.href());
  webkit_web_view_load_uri(web_view(), url.href().c_str());
}

// Compares the serialized addresses exactly. With a, b and c waiting, a match on b leaves only c,
// because a is older and counts as dropped. Without a match the list stays as it is.
bool WebviewWindow::take_program_load(const whatwg::Url& url) {
  const auto found = std::find(program_loads_.begin(), program_loads_.end(), url.href());
  if (found == program_loads_.end()) return false;
  program_loads_.erase(program_loads_.begin(), std::next(found));
  return true;
}

// by_program starts false and only on_decide_policy may set it. shown_ is still the page being
// left, since the new one has not been committed.
Navigation WebviewWindow::navigation_of(WebKitNavigationAction* action, whatwg::Url url) {
  return Navigation{.url = std::move(url),
                    .cause = cause_of(action),
                    .user_gesture = webkit_navigation_action_is_user_gesture(action) != 0,
                    .redirect = webkit_navigation_action_is_redirect(action) != 0,
                    .by_program = false,
                    .shown = shown_};
}

// Starts the script and returns; with no callback, neither its value nor an error it throws is
// reported.
Status WebviewWindow::eval(const std::string& script) {
  if (closed_) return closed_error();
  webkit_web_view_evaluate_javascript(web_view(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  return {};
}

Status WebviewWindow::hide() {
  if (closed_) return closed_error();
  gtk_widget_hide(window_.get());
  return {};
}

Status WebviewWindow::show() {
  if (closed_) return closed_error();
  gtk_widget_show(window_.get());
  return {};
}

Status WebviewWindow::unminimize() {
  if (closed_) return closed_error();
  gtk_window_deiconify(gtk_window());
  return {};
}

Status WebviewWindow::set_focus() {
  if (closed_) return closed_error();
  gtk_window_present(gtk_window());
  return {};
}

// This can already be the address of a load in progress, which is why shown_ is recorded
// separately at commit.
std::optional<whatwg::Url> WebviewWindow::current_url() const {
  if (closed_) return std::nullopt;
  const char* uri = webkit_web_view_get_uri(web_view());
  if (uri == nullptr) return std::nullopt;
  return whatwg::parse(uri);
}

Result<whatwg::Url> WebviewWindow::url() const {
  if (closed_) return closed_error().error();
  if (auto url = current_url()) return *url;
  return Error{"the web view has no address"};
}

gboolean WebviewWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  return guard("close request", [data]() -> gboolean {
    // Holds the window through the handler, since erasing it from the list may drop the last other
    // reference.
    auto self = static_cast<WebviewWindow*>(data)->shared_from_this();
    App app = self->app();
    RunEvent event = RunEvent::close_requested(self->label_);
    dispatch_run_event(app, event);
    // TRUE stops GTK's own destroy: here the window stays open, and below close() has destroyed it
    // already.
    if (event.prevented()) return TRUE;
    bool last = false;
    {
      std::lock_guard lock(app.core().windows_mutex);
      app.core().windows.erase(self->label_);
      // Read under the same lock as the erase, so the answer belongs to this removal: with two
      // windows open, closing the first gives false.
      last = app.core().windows.empty();
    }
    self->close();
    if (last) request_exit(app, std::nullopt);
    return TRUE;
  });
}

void WebviewWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  guard("load change", [&] {
    auto* self = static_cast<WebviewWindow*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) self->shown_ = self->current_url();
  });
}

gboolean WebviewWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer data) {
  return guard("navigation decision", [&]() -> gboolean {
    auto* self = static_cast<WebviewWindow*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // Let WebKit ask for the new view: "create" hands the request to the new-window hook.
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    // FALSE leaves the decision to WebKit's default, here for responses and below for navigations
    // when no hook is set.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    if (!self->options_.on_navigation) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    auto url = request_url(action);
    // Stays false for an address that does not parse, so the hook is not asked and the navigation
    // is refused.
    bool allowed = false;
    if (url) {
      Navigation navigation = self->navigation_of(action, std::move(*url));
      // Only the program's load itself: a page's navigation carries a cause, a gesture or follows
      // a redirect, or is not the address the program asked for.
      navigation.by_program = navigation.cause == NavigationCause::Other &&
                              !navigation.user_gesture && !navigation.redirect &&
                              self->take_program_load(navigation.url);
      allowed = self->options_.on_navigation(navigation);
    }
    if (allowed) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  });
}

GtkWidget* WebviewWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  return guard("new-window request", [&]() -> GtkWidget* {
    auto* self = static_cast<WebviewWindow*>(data);
    if (self->options_.on_new_window) {
      if (auto url = request_url(action)) {
        Navigation request = self->navigation_of(action, std::move(*url));
        self->options_.on_new_window(request);
      }
    }
    return nullptr;  // never a second window
  });
}

void WebviewWindow::on_web_process_terminated(WebKitWebView*,
                                              WebKitWebProcessTerminationReason reason,
                                              gpointer data) {
  guard("web process end", [&] {
    auto* self = static_cast<WebviewWindow*>(data);
    if (self->options_.on_web_process_terminated) {
      self->options_.on_web_process_terminated(termination_of(reason));
    }
  });
}

gboolean WebviewWindow::on_script_message(WebKitUserContentManager*, JSCValue* message,
                                          WebKitScriptMessageReply* reply, gpointer data) {
  return guard("command call", [&]() -> gboolean {
    auto self = static_cast<WebviewWindow*>(data)->shared_from_this();
    handle_bridge_call(self->app(), Window(self), message, reply);
    // TRUE tells WebKit that the reply is taken care of, now or later.
    return TRUE;
  });
}

}  // namespace trellis::gtk
