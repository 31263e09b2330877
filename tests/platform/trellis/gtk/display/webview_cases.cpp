// Windows and web views: the navigation and new-window hooks, close requests, and reading the
// current address from another thread.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "app_harness.h"
#include "trellis/local_origin.h"

using nlohmann::json;

namespace {

// Drives real pages in web views and checks what the hooks and the application see of them. In the
// usual path a page script calls the report command, whose handler resolves the call, checks what
// the hooks have recorded in the case's local variables, and ends the loop with test::finish.
// Those locals are captured by reference and stay valid because the run call returns before the
// case does. The shared script here reports 300 ms after the load event, which leaves the window
// time to settle.
const char* kReportOnLoad =
    "window.addEventListener('load', () => setTimeout(() => "
    "window.__TRELLIS__.core.invoke('report', {}), 300));";

// Counts visible windows from GTK's own list, so it also finds one the application never
// registered. Popup windows such as menus are left out by the window type, and hidden top-level
// windows by the visibility test. The list is freed but not the widgets, which GTK owns.
int visible_toplevels() {
  int count = 0;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr; it = it->next) {
    GtkWidget* widget = GTK_WIDGET(it->data);
    if (GTK_IS_WINDOW(widget) &&
        gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_TOPLEVEL &&
        gtk_widget_get_visible(widget)) {
      ++count;
    }
  }
  g_list_free(all);
  return count;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

DISPLAY_CASE(navigation) {
  auto context = test::make_context(
      {{"/index.html",
        "<!doctype html><iframe src=\"/frame.html\"></iframe>"
        "<iframe src=\"/blocked.html\"></iframe><script src=\"/app.js\"></script>"},
       {"/frame.html", "<!doctype html>frame"},
       {"/blocked.html", "<!doctype html>blocked"},
       {"/app.js",
        "window.addEventListener('load', () => window.__TRELLIS__.core.invoke('report', "
        "{frameApi: typeof document.querySelector('iframe').contentWindow.__TRELLIS__}));"}},
      {}, {"report"});
  // Written by the navigation hook and read by the command handler. The page's load event waits
  // for its iframes, so their navigations are recorded before the report arrives.
  std::vector<std::string> seen;
  trellis::Builder builder;
  builder.command_handler([&](trellis::Invocation& call) {
    call.resolve(nullptr);
    // The page scripts are for the main frame only.
    CHECK_EQ(call.args().value("frameApi", ""), std::string("undefined"));
    CHECK(contains(seen, "trellis://localhost/index.html"));
    CHECK(contains(seen, "trellis://localhost/frame.html"));
    CHECK(contains(seen, "trellis://localhost/blocked.html"));
    // The hook was asked about both frames, but the asset record shows which were fetched: a
    // refused page must never reach the assets.
    const auto requested = test::assets_of(call.app()).requested();
    CHECK(contains(requested, "/frame.html"));
    CHECK(!contains(requested, "/blocked.html"));
    test::finish(call.app());
  });
  test::MainWindow main;
  main.configure = [&](trellis::WindowBuilder& window) {
    window.on_navigation([&](const trellis::Navigation& navigation) {
      seen.push_back(navigation.url.href());
      // Returning false refuses the load, here for the second iframe alone.
      return navigation.url.path() != "/blocked.html";
    });
  };
  return test::run_main_window(builder, std::move(context), main);
}

// The program's own loads, a local page's own navigation and a remote page's attempts on the
// local pages, as the navigation hook sees them. The remote page can neither navigate to a local
// page nor frame one: the engine refuses both before the hook is asked.
DISPLAY_CASE(program_navigations) {
  // The first run finds no query and moves the page to "?by-page"; later runs report their query
  // instead, which tells the handler which leg of the trip it is on.
  const char* local_script = R"JS(
if (location.search === "") location.href = "index.html?by-page";
else window.__TRELLIS__.core.invoke("report", { search: location.search });
)JS";
  // The remote page tries a frame and a navigation, then after a second writes its own address
  // into the title. The title serves as its way to report, and an unchanged address shows that it
  // did not get away.
  const char* remote_script = R"JS(
const frame = document.createElement("iframe");
frame.src = "trellis://localhost/index.html?framed";
document.body.appendChild(frame);
location.href = "trellis://localhost/index.html?by-remote-page";
setTimeout(() => { document.title = JSON.stringify({ stayed: location.href }); }, 1000);
)JS";
  test::LoopbackServer server(
      {{"/",
        {"text/html", "<!doctype html><body>remote<script src=\"/page.js\"></script></body>", {}}},
       {"/page.js", {"text/javascript", remote_script, {}}}});
  auto context = test::make_context(test::script_page(local_script), {}, {"report"});
  // One call of the navigation hook: the address asked for, whether the program asked, and the
  // page on show at that moment, empty when there was none.
  struct Seen {
    std::string url;
    bool by_program;
    std::string shown;
  };
  std::vector<Seen> seen;
  // Matches all three fields together, so a right address with the wrong origin or the wrong page
  // on show does not count.
  const auto saw = [&](const std::string& url, bool by_program, const std::string& shown) {
    return std::any_of(seen.begin(), seen.end(), [&](const Seen& s) {
      return s.url == url && s.by_program == by_program && s.shown == shown;
    });
  };
  // Counts fetches of the local page by path alone, so loads with different queries add up.
  const auto index_loads = [](const trellis::App& app) {
    const auto requested = test::assets_of(app).requested();
    return std::count(requested.begin(), requested.end(), std::string("/index.html"));
  };
  const std::string remote = server.url("/");
  trellis::Builder builder;
  builder.command_handler([&](trellis::Invocation& call) {
    call.resolve(nullptr);
    const std::string search = call.args().value("search", "");
    // First report, from the page's own navigation: the program now sends the window to the remote
    // server. The next step comes from the title report, not from this handler.
    if (search == "?by-page") {
      CHECK(call.window().navigate(*whatwg::parse(remote)).ok());
      return;
    }
    CHECK_EQ(search, std::string("?back"));
    // The very first entry is the window's initial load, which counts as the program's and has no
    // page on show before it.
    CHECK(!seen.empty() && seen.front().url == "trellis://localhost/index.html" &&
          seen.front().by_program && seen.front().shown.empty());
    CHECK(saw("trellis://localhost/index.html?by-page", false, "trellis://localhost/index.html"));
    CHECK(saw(remote, true, "trellis://localhost/index.html?by-page"));
    CHECK(saw("trellis://localhost/index.html?back", true, remote));
    for (const Seen& s : seen) {
      // Searches for part of the address, so an attempt would be found in whatever form the hook
      // received it.
      CHECK(s.url.find("by-remote-page") == std::string::npos);
      CHECK(s.url.find("framed") == std::string::npos);
    }
    test::finish(call.app());
  });
  test::MainWindow main;
  main.configure = [&](trellis::WindowBuilder& window) {
    window.on_navigation([&](const trellis::Navigation& navigation) {
      seen.push_back({navigation.url.href(), navigation.by_program,
                      navigation.shown ? navigation.shown->href() : std::string()});
      return true;
    });
  };
  main.built = [&](const trellis::Window& window) {
    // Runs when the remote page sets its title. The window is captured by copy because the
    // reference is good for the built callback alone.
    test_support::on_title_report(window, [&, window](const json& report) {
      CHECK_EQ(report.value("stayed", ""), remote);
      // Two fetches are the plain first load and "?by-page"; a successful frame or navigation from
      // the remote page would have made it three or more.
      CHECK_EQ(index_loads(window.app()), 2);
      // The program may go where the remote page could not. This load produces the "?back" report
      // that ends the case.
      CHECK(window.navigate(*whatwg::parse("trellis://localhost/index.html?back")).ok());
    });
  };
  return test::run_main_window(builder, std::move(context), main);
}

DISPLAY_CASE(new_window) {
  // Asks for a new window in two ways, a script call and a click on a link with a _blank target,
  // because either may reach the hook by its own route.
  const char* script = R"JS(
window.addEventListener("load", () => {
  window.open("https://example.invalid/opened");
  const link = document.createElement("a");
  link.href = "https://example.invalid/blank";
  link.target = "_blank";
  document.body.appendChild(link);
  link.click();
  setTimeout(() => window.__TRELLIS__.core.invoke("report", { opener: window.opener === null }), 500);
});
)JS";
  auto context = test::make_context(
      {{"/index.html", "<!doctype html><body><script src=\"/app.js\"></script></body>"},
       {"/app.js", script}},
      {}, {"report"});
  // Kept apart from the navigated list, so a new-window request that also went through the
  // navigation hook would show up.
  std::vector<std::string> requested;
  std::vector<std::string> navigated;
  trellis::Builder builder;
  // Under load the link's request may come after the page reports: wait for both (up to 10 s).
  int polls = 0;
  // A named function, so that the timer can hold a pointer to it and call it again. It lives in
  // this frame until the loop has ended.
  std::function<void(const trellis::App&)> check = [&](const trellis::App& app) {
    const bool both = contains(requested, "https://example.invalid/opened") &&
                      contains(requested, "https://example.invalid/blank");
    // The count stops the waiting: the 100th incomplete look falls through to the checks below,
    // which then fail with the missing address instead of hanging.
    if (!both && ++polls < 100) {
      g_timeout_add(
          100,
          [](gpointer data) -> gboolean {
            auto* pending =
                static_cast<std::pair<std::function<void(const trellis::App&)>*, trellis::App>*>(
                    data);
            (*pending->first)(pending->second);
            // Freed after the call, not before, because the function receives the app by reference
            // from this pair.
            delete pending;
            return G_SOURCE_REMOVE;
          },
          new std::pair<std::function<void(const trellis::App&)>*, trellis::App>(&check, app));
      return;
    }
    CHECK(contains(requested, "https://example.invalid/opened"));
    CHECK(contains(requested, "https://example.invalid/blank"));
    CHECK(!contains(navigated, "https://example.invalid/opened"));
    // The application's list and GTK's count must agree on one window; the second would catch a
    // native window opened behind the application's back.
    CHECK_EQ(app.windows().size(), std::size_t{1});
    CHECK_EQ(visible_toplevels(), 1);
    test::finish(app);
  };
  builder.command_handler([&](trellis::Invocation& call) {
    call.resolve(nullptr);
    check(call.app());
  });
  test::MainWindow main;
  main.configure = [&](trellis::WindowBuilder& window) {
    window
        .on_navigation([&](const trellis::Navigation& navigation) {
          navigated.push_back(navigation.url.href());
          // Lets local pages load and refuses everything else, so an address that came here by
          // mistake is recorded but not opened.
          return navigation.url.scheme() == "trellis";
        })
        .on_new_window([&](const trellis::Navigation& request) {
          requested.push_back(request.url.href());
          // A script opened it on load: no person, and not the program.
          CHECK(!request.user_gesture && !request.by_program);
        });
  };
  return test::run_main_window(builder, std::move(context), main);
}

DISPLAY_CASE(close_prevented) {
  auto context = test::make_context(test::script_page(kReportOnLoad), {}, {"report"});
  int close_requests = 0;
  trellis::Builder builder;
  builder.command_handler([&](trellis::Invocation& call) {
    call.resolve(nullptr);
    const trellis::App& app = call.app();
    auto window = app.get_window("main");
    CHECK(window && window->is_visible());
    // GTK delivers the close from the main loop, after this handler has returned, so the result is
    // checked from a timer.
    gtk_window_close(window->gtk_window());
    g_timeout_add(
        300,
        [](gpointer data) -> gboolean {
          auto* app = static_cast<trellis::App*>(data);
          auto window = app->get_window("main");
          // A prevented close leaves the window registered with the application; it is merely
          // hidden, by the run callback below.
          CHECK(window.has_value());
          CHECK(window && !window->is_visible());
          // An unknown label gives an empty result, so the lookup of "main" above does prove
          // something.
          CHECK(!app->get_window("other").has_value());
          test::finish(*app);
          return G_SOURCE_REMOVE;
        },
        new trellis::App(app));
  });
  return test::run_main_window(
      builder, std::move(context), {}, [&](trellis::App& app, trellis::RunEvent& event) {
        if (event.kind() == trellis::RunEvent::Kind::WindowCloseRequested &&
            event.window_label() == "main") {
          ++close_requests;
          // Both steps are needed: prevent keeps the window alive, and hide gives the user the
          // effect of a close.
          event.prevent();
          if (auto window = app.get_window("main")) (void)window->hide();
        }
        if (event.kind() == trellis::RunEvent::Kind::ExitRequested) {
          CHECK_EQ(close_requests, 1);
          // An exit asked for by the program carries a code. The default of -1 matches neither 0
          // nor 1, so a request without a code fails.
          CHECK_EQ(event.exit_code().value_or(-1), test::failed() ? 1 : 0);
        }
      });
}

DISPLAY_CASE(current_url_thread) {
  auto context = test::make_context(test::script_page(kReportOnLoad), {}, {"report"});
  trellis::Builder builder;
  builder.command_handler([&](trellis::Invocation& call) {
    call.resolve(nullptr);
    const trellis::App& app = call.app();
    // The thread is detached, not joined: url() waits for the main loop, and a join in this
    // handler would block that loop for good. The app is copied because the thread may outlive the
    // call.
    std::thread([app] {
      auto window = app.get_window("main");
      CHECK(window.has_value());
      if (window) {
        auto url = window->url();  // posted to the main loop, awaited here
        CHECK(url.ok());
        if (url) CHECK_EQ(url.value().href(), std::string("trellis://localhost/index.html"));
        // Show and eval must also work off the main thread; their statuses are checked, not their
        // effect on the page.
        CHECK(window->show().ok());
        CHECK(window->eval("document.title = 'from a thread'").ok());
      }
      test::finish(app);
    }).detach();
  });
  return test::run_main_window(builder, std::move(context),
                               {trellis::WindowUrl::local("/index.html")});
}

DISPLAY_CHILD(close_last_window_child) {
  auto context = test::make_context(test::script_page(kReportOnLoad), {}, {"report"});
  trellis::Builder builder;
  builder.command_handler([&](trellis::Invocation& call) {
    call.resolve(nullptr);
    // Nothing here calls test::finish, so the program must end by itself once its last window has
    // closed.
    gtk_window_close(call.window().gtk_window());
  });
  return test::run_main_window(builder, std::move(context), {},
                               [](trellis::App& app, trellis::RunEvent& event) {
                                 if (event.kind() == trellis::RunEvent::Kind::ExitRequested) {
                                   // The last window went: the window is gone, and the request has
                                   // no code.
                                   CHECK(!event.exit_code().has_value());
                                   // The window must already be out of the application's list when
                                   // the exit request is raised.
                                   CHECK(!app.get_window("main").has_value());
                                   // Ends at once with status 1, which the parent's status check
                                   // reports; the loop's own ending would otherwise decide the
                                   // status.
                                   if (test::failed()) std::_Exit(1);
                                 }
                                 // Leaves a mark on the error stream that the parent looks for,
                                 // since status 0 alone would not show that the loop reached its
                                 // Exit event.
                                 if (event.kind() == trellis::RunEvent::Kind::Exit)
                                   std::fputs("loop ended\n", stderr);
                               });
}

DISPLAY_CASE(close_last_window) {
  auto child = test::run_child("close_last_window_child");
  CHECK(child.exited);
  CHECK_EQ(child.status, 0);
  CHECK(child.err.find("loop ended\n") != std::string::npos);
  return 0;
}

// The hook hears why the web process ended, and a page asked for from inside it loads in a new
// web process.
DISPLAY_CASE(web_process_terminated) {
  auto context = test::make_context(test::script_page(kReportOnLoad), {}, {"report"});
  std::vector<trellis::WebProcessTermination> ends;
  // Empty at first because the hook that uses it is set up before the window exists; the built
  // callback fills it in.
  std::optional<trellis::Window> built;
  int loads = 0;
  trellis::Builder builder;
  builder.command_handler([&](trellis::Invocation& call) {
    call.resolve(nullptr);
    // The first report ends the web process that sent it. A second report can come only from a
    // page loaded afterwards, so reaching the checks below proves the recovery.
    if (++loads == 1) {
      webkit_web_view_terminate_web_process(call.window().web_view());
      return;
    }
    // Exactly one ending: loading the new page must not raise the hook again.
    CHECK_EQ(ends.size(), std::size_t{1});
    CHECK(ends.front() == trellis::WebProcessTermination::TerminatedByProgram);
    CHECK_EQ(trellis::to_string(ends.front()), std::string_view("was ended by the program"));
    test::finish(call.app());
  });
  test::MainWindow main;
  main.configure = [&](trellis::WindowBuilder& window) {
    window.on_web_process_terminated([&](trellis::WebProcessTermination reason) {
      ends.push_back(reason);
      const auto again = trellis::local_url("index.html");
      CHECK(again.has_value() && built.has_value());
      // Navigates from inside the hook, while the ending is still being handled, which is the
      // situation under test.
      if (again && built) CHECK(built->navigate(*again).ok());
    });
  };
  main.built = [&](const trellis::Window& window) { built = window; };
  return test::run_main_window(builder, std::move(context), main);
}
