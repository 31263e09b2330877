// The Window handle: calls from the main thread act at once, others are posted to the main loop.

#include "trellis/window.h"

#include "app_core.h"
#include "main_thread.h"
#include "trellis/local_origin.h"
#include "webview_window.h"

namespace trellis {
namespace {

using gtk::WebviewWindow;

// Off the main thread the answer is success as soon as the call is posted; what the operation
// returns later, such as the error for a closed window, is dropped. The lambda holds a shared
// pointer, so the window object outlives the wait even when the caller's handle is gone.
Status act(const std::shared_ptr<WebviewWindow>& window,
           std::function<Status(WebviewWindow&)> operation) {
  if (gtk::on_main_thread()) return operation(*window);
  gtk::post_to_main([window, operation = std::move(operation)] { (void)operation(*window); });
  return {};
}

}  // namespace

// A full address wins; otherwise the path is turned into a local page's address. None makes
// create() fail before it builds anything.
std::optional<whatwg::Url> WindowUrl::resolve() const {
  if (url_) return url_;
  return local_url(path_);
}

std::string_view to_string(WebProcessTermination reason) {
  switch (reason) {
    case WebProcessTermination::Crashed:
      return "crashed";
    case WebProcessTermination::ExceededMemoryLimit:
      return "went over its memory limit";
    case WebProcessTermination::TerminatedByProgram:
      break;
  }
  return "was ended by the program";
}

Window::Window(std::shared_ptr<gtk::WebviewWindow> impl) : impl_(std::move(impl)) {}

const std::string& Window::label() const {
  return impl_->label();
}
App Window::app() const {
  return impl_->app();
}

// Captures a copy, since the posted call may run after the caller's address is gone.
Status Window::navigate(const whatwg::Url& url) const {
  return act(impl_, [url](WebviewWindow& w) { return w.navigate(url); });
}

Status Window::eval(std::string script) const {
  return act(impl_, [script = std::move(script)](WebviewWindow& w) { return w.eval(script); });
}

Status Window::hide() const {
  return act(impl_, [](WebviewWindow& w) { return w.hide(); });
}

Status Window::show() const {
  return act(impl_, [](WebviewWindow& w) { return w.show(); });
}

Status Window::unminimize() const {
  return act(impl_, [](WebviewWindow& w) { return w.unminimize(); });
}

Status Window::set_focus() const {
  return act(impl_, [](WebviewWindow& w) { return w.set_focus(); });
}

// Needs a value back, so unlike the calls through act() it waits for the main thread. Without a
// running loop nothing would serve the request, so that case is an error before anything is
// posted.
Result<whatwg::Url> Window::url() const {
  if (gtk::on_main_thread()) return impl_->url();
  if (!impl_->loop_running()) {
    return Error{"the event loop is not running"};
  }
  auto window = impl_;
  auto answer = gtk::call_on_main<Result<whatwg::Url>>([window]() { return window->url(); });
  // An empty outer answer means that the request was dropped; the window's own error, such as
  // having no address, travels inside the answer.
  if (!answer) return Error{"the event loop dropped the request"};
  return std::move(*answer);
}

// False also when the loop does not run or drops the request. closed() is tested first because
// close() has destroyed the widget. Visible means shown, so a minimized window still counts.
bool Window::is_visible() const {
  if (!gtk::on_main_thread() && !impl_->loop_running()) return false;
  auto window = impl_;
  return gtk::call_on_main<bool>([window] {
           return !window->closed() && gtk_widget_get_visible(GTK_WIDGET(window->gtk_window()));
         })
      .value_or(false);
}

GtkWindow* Window::gtk_window() const {
  return impl_->gtk_window();
}
// The minimum asked for in the builder, not a measurement of the widget.
std::optional<std::pair<int, int>> Window::min_inner_size() const {
  return impl_->min_size();
}
WebKitWebView* Window::web_view() const {
  return impl_->web_view();
}

WindowBuilder::WindowBuilder(App app, std::string label, WindowUrl url)
    : app_(std::move(app)), options_(std::move(label), std::move(url)) {}

WindowBuilder& WindowBuilder::title(std::string title) {
  options_.title = std::move(title);
  return *this;
}

WindowBuilder& WindowBuilder::inner_size(int width, int height) {
  options_.width = width;
  options_.height = height;
  return *this;
}

WindowBuilder& WindowBuilder::min_inner_size(int width, int height) {
  options_.min_size = std::make_pair(width, height);
  return *this;
}

WindowBuilder& WindowBuilder::visible(bool visible) {
  options_.visible = visible;
  return *this;
}

WindowBuilder& WindowBuilder::initialization_script(std::string script) {
  // Appends, where the other setters replace: two calls give two scripts, run in call order after
  // those of the page API and the plugins.
  options_.scripts.push_back(std::move(script));
  return *this;
}

WindowBuilder& WindowBuilder::on_navigation(NavigationHook hook) {
  options_.on_navigation = std::move(hook);
  return *this;
}

WindowBuilder& WindowBuilder::on_new_window(NewWindowHook hook) {
  options_.on_new_window = std::move(hook);
  return *this;
}

WindowBuilder& WindowBuilder::on_web_process_terminated(WebProcessTerminatedHook hook) {
  options_.on_web_process_terminated = std::move(hook);
  return *this;
}

// Moves the options out, so one builder makes one window; the early error for a loop that does not
// run leaves them in place.
Result<Window> WindowBuilder::build() {
  if (gtk::on_main_thread()) return WebviewWindow::create(app_, std::move(options_));
  if (app_.core().loop_state.load() != gtk::LoopState::Running) {
    return Error{"windows are built on the main thread or while the event loop runs"};
  }
  auto answer =
      gtk::call_on_main<Result<Window>>([app = app_, options = std::move(options_)]() mutable {
        return WebviewWindow::create(app, std::move(options));
      });
  if (!answer) return Error{"the event loop dropped the request"};
  return std::move(*answer);
}

}  // namespace trellis
