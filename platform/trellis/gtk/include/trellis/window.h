#pragma once
// Windows with one WebKitGTK web view each, labelled like the window.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <whatwg/url.h>

#include "trellis/app.h"
#include "trellis/navigation.h"
#include "trellis/result.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace trellis {

namespace gtk {
class WebviewWindow;
}

// Where a window starts: a path under the local origin trellis://localhost, or an external URL.
class WindowUrl {
 public:
  static WindowUrl local(std::string path) { return WindowUrl(std::move(path), std::nullopt); }
  static WindowUrl external(whatwg::Url url) { return WindowUrl({}, std::move(url)); }
  // The address to load; none when a local path does not join to the local origin.
  std::optional<whatwg::Url> resolve() const;

 private:
  WindowUrl(std::string path, std::optional<whatwg::Url> url)
      : path_(std::move(path)), url_(std::move(url)) {}
  std::string path_;
  std::optional<whatwg::Url> url_;
};

// Called for every navigation decision of the web view, main frame and sub-frames alike: true lets
// it proceed, false cancels it.
using NavigationHook = std::function<bool(const Navigation&)>;
// Called for every request of a page to open a new window, with the facts of the navigation that
// the request would start. No window is ever opened: the request is always denied after the hook
// has seen it.
using NewWindowHook = std::function<void(const Navigation&)>;

// Why the web process behind a window's page ended without the window asking for it.
enum class WebProcessTermination : std::uint8_t {
  Crashed,              // a crash, or killed from outside (the kernel's out-of-memory killer too)
  ExceededMemoryLimit,  // WebKit ended it for taking more memory than it allows
  TerminatedByProgram,  // the program asked for it
};
// The reason in words, to finish "the web process ...": "crashed", ...
std::string_view to_string(WebProcessTermination reason);

// Called when the web process behind the window's page has ended: the page is gone and the view
// stays blank until it is given something to load.
using WebProcessTerminatedHook = std::function<void(WebProcessTermination)>;

class Window {
 public:
  explicit Window(std::shared_ptr<gtk::WebviewWindow> impl);

  const std::string& label() const;
  App app() const;

  // From the main thread these act at once; from another thread they are posted to the main loop
  // (and then answer success, having been queued). The navigation hook sees a navigation asked for
  // here as the program's own (by_program).
  Status navigate(const whatwg::Url& url) const;
  Status eval(std::string script) const;  // the script's result is not awaited
  Status hide() const;
  Status show() const;
  Status unminimize() const;
  Status set_focus() const;
  // The web view's current address; from another thread this waits for the main loop's answer,
  // and fails at once when the loop has ended or ends meanwhile.
  Result<whatwg::Url> url() const;
  bool is_visible() const;

  // The native widgets, for plugins; main thread only.
  GtkWindow* gtk_window() const;
  WebKitWebView* web_view() const;
  // The least size the window was built to take, if any.
  std::optional<std::pair<int, int>> min_inner_size() const;

  gtk::WebviewWindow& impl() const { return *impl_; }

 private:
  std::shared_ptr<gtk::WebviewWindow> impl_;
};

class WindowBuilder {
 public:
  WindowBuilder(App app, std::string label, WindowUrl url);

  WindowBuilder& title(std::string title);
  WindowBuilder& inner_size(int width, int height);      // logical units
  WindowBuilder& min_inner_size(int width, int height);  // logical units
  WindowBuilder& visible(bool visible);
  // Main-frame scripts run at document start, after the page API scripts, in the order added.
  WindowBuilder& initialization_script(std::string script);
  WindowBuilder& on_navigation(NavigationHook hook);
  WindowBuilder& on_new_window(NewWindowHook hook);
  WindowBuilder& on_web_process_terminated(WebProcessTerminatedHook hook);

  // Builds on the main thread (from another thread the build is posted there and awaited). Fails
  // when the label is taken or the URL does not resolve.
  Result<Window> build();

  struct Options {
    Options(std::string label, WindowUrl url) : label(std::move(label)), url(std::move(url)) {}
    std::string label;
    WindowUrl url;
    std::string title = "Trellis";
    int width = 800, height = 600;
    std::optional<std::pair<int, int>> min_size;
    bool visible = true;
    std::vector<std::string> scripts;
    NavigationHook on_navigation;
    NewWindowHook on_new_window;
    WebProcessTerminatedHook on_web_process_terminated;
  };

 private:
  App app_;
  Options options_;
};

}  // namespace trellis
