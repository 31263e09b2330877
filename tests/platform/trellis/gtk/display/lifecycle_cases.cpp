// Start-up failures, the exit request and the window-state file across two starts.

#include <gtk/gtk.h>
#include <signal.h>

#include <thread>

#include "app_harness.h"
#include "trellis/window_state.h"

using nlohmann::json;

namespace {

// Runs the program in fresh child processes and judges them from outside by exit status, ending
// signal, error text and the files they leave. Each parent case names its child body in a string,
// so the two must be renamed together. The window-state children share one scratch file and one
// helper that calls back once the page has loaded. The start order matters there: the first child
// writes the file, the second reads it, and the third starts after the parent has damaged it.
const char* kReportOnLoad =
    "window.addEventListener('load', () => window.__TRELLIS__.core.invoke('report', {}));";

// An app with the window-state plugin and one window "main" on a page that reports its load.
int run_window_state_app(std::function<void(const trellis::App&)> on_loaded) {
  auto context = test::make_context(test::script_page(kReportOnLoad), {}, {"report"});
  trellis::Builder builder;
  builder.plugin(trellis::window_state_plugin());
  // Takes on_loaded by reference, which holds because run_main_window is called, and returns,
  // inside this function.
  builder.command_handler([&](trellis::Invocation& call) {
    call.resolve(nullptr);
    on_loaded(call.app());
  });
  test::MainWindow main;
  // The built size differs from the saved 640 x 480, so a later start shows by its size whether
  // the file was applied.
  main.configure = [](trellis::WindowBuilder& window) { window.inner_size(400, 300); };
  return test::run_main_window(builder, std::move(context), main);
}

// Runs `then` on the main loop after `ms`.
void after(int ms, std::function<void()> then) {
  // GLib takes a plain function pointer and one data pointer, so the callable is moved to the heap
  // and handed over as the data.
  g_timeout_add(
      static_cast<guint>(ms),
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Freed after its single run; G_SOURCE_REMOVE must follow, or the next tick would call a
        // deleted function.
        delete static_cast<std::function<void()>*>(data);
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(then)));
}

}  // namespace

DISPLAY_CHILD(window_state_first) {
  return run_window_state_app([](const trellis::App& app) {
    GtkWindow* window = app.get_window("main")->gtk_window();
    gtk_window_resize(window, 640, 480);
    gtk_window_move(window, 120, 90);
    // Resize and move are requests to the window system, so the wait lets them settle before the
    // exit saves them. The join holds up the main loop, so exit must return without waiting for
    // that loop.
    after(800, [app] {
      // The request comes from another thread; the loop ends with the code.
      std::thread([app] { app.exit(test::failed() ? 1 : 0); }).join();
    });
  });
}

DISPLAY_CHILD(window_state_second) {
  return run_window_state_app([](const trellis::App& app) {
    after(500, [app] {
      GtkWindow* window = app.get_window("main")->gtk_window();
      int width = 0, height = 0, x = 0, y = 0;
      gtk_window_get_size(window, &width, &height);
      gtk_window_get_position(window, &x, &y);
      // 640 here, not the built 400, shows that the saved state won over the builder.
      CHECK_EQ(width, 640);
      CHECK_EQ(height, 480);
      CHECK_EQ(x, 120);
      CHECK_EQ(y, 90);
      test::finish(app);
    });
  });
}

DISPLAY_CASE(exit_and_window_state) {
  const auto file = test::scratch() / "config" / test::kIdentifier / ".window-state.json";
  auto first = test::run_child("window_state_first");
  CHECK(first.exited);
  CHECK_EQ(first.status, 0);
  // With exceptions off, a missing or broken file gives a discarded value, which fails the
  // is_object check instead of throwing.
  const auto saved = json::parse(test::read_file(file), nullptr, false);
  CHECK(saved.is_object() && saved.contains("main"));
  if (saved.is_object() && saved.contains("main")) {
    const auto& main = saved["main"];
    // Each default is a wrong answer, so an absent key fails: 0 for the numbers, false for
    // visible, true for maximized.
    CHECK_EQ(main.value("width", 0), 640);
    CHECK_EQ(main.value("height", 0), 480);
    CHECK_EQ(main.value("x", 0), 120);
    CHECK_EQ(main.value("y", 0), 90);
    CHECK_EQ(main.value("visible", false), true);
    CHECK_EQ(main.value("maximized", true), false);
  }
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(file.parent_path())) {
    ++entries;
  }
  // The one entry is the state file itself.
  CHECK_EQ(entries, 1);

  auto second = test::run_child("window_state_second");
  CHECK(second.exited);
  CHECK_EQ(second.status, 0);

  // A damaged file is ignored: the window opens at its built size.
  test::write_file(file, "{\"main\": {\"width\": 640,");
  // The text breaks off after a valid width of 640; the child expects 400 x 300, so that part must
  // not be salvaged.
  auto damaged = test::run_child("window_state_damaged");
  CHECK(damaged.exited);
  CHECK_EQ(damaged.status, 0);
  return 0;
}

DISPLAY_CHILD(window_state_damaged) {
  return run_window_state_app([](const trellis::App& app) {
    after(300, [app] {
      int width = 0, height = 0;
      gtk_window_get_size(app.get_window("main")->gtk_window(), &width, &height);
      CHECK_EQ(width, 400);
      CHECK_EQ(height, 300);
      test::finish(app);
    });
  });
}

DISPLAY_CHILD(exit_before_run_child) {
  trellis::Builder builder;
  auto app = builder.build(test::make_context({}, {}, {}));
  if (!app) return 1;
  // Status 5 can come from this call alone: a failed build or a return from exit both give 1.
  app.value().exit(5);  // no loop yet: the process exits here
  return 1;
}

DISPLAY_CASE(exit_before_run) {
  auto child = test::run_child("exit_before_run_child");
  CHECK(child.exited);
  CHECK_EQ(child.status, 5);
  return 0;
}

DISPLAY_CHILD(gtk_init_fails_child) {
  trellis::Builder builder;
  (void)builder.build(test::make_context({}, {}, {}));
  return 0;
}

DISPLAY_CASE(gtk_init_fails) {
  auto child = test::run_child("gtk_init_fails_child", {},
                               {{"DISPLAY", "<unset>"}, {"WAYLAND_DISPLAY", "<unset>"}});
  // A child that survives build returns 0 and counts as exited, so this check catches a start that
  // did not abort.
  CHECK(!child.exited);
  CHECK_EQ(child.signal, SIGABRT);
  CHECK(child.err.find("Failed to initialize gtk backend!\n") != std::string::npos);
  return 0;
}

DISPLAY_CHILD(setup_fails_child) {
  trellis::Builder builder;
  int calls = 0;
  builder.setup([&](trellis::App&) -> trellis::Status {
    // The counter goes into the message: "boom 1" shows that the first call's error was the one
    // reported, where a retry would say "boom 2".
    ++calls;
    return trellis::Error{"boom " + std::to_string(calls)};
  });
  return test::run_app(builder, test::make_context({}, {}, {}));
}

DISPLAY_CASE(setup_fails) {
  auto child = test::run_child("setup_fails_child");
  CHECK_EQ(child.signal, SIGABRT);
  CHECK(child.err.find("Failed to setup app: error encountered during setup hook: boom 1\n") !=
        std::string::npos);
  return 0;
}

namespace {
struct NeverManaged {
  int value = 0;
};
struct Managed {
  int value = 0;
};
}  // namespace

DISPLAY_CHILD(missing_state_child) {
  trellis::Builder builder;
  builder.setup([](trellis::App& app) -> trellis::Status {
    CHECK(app.manage(Managed{1}));
    CHECK(!app.manage(Managed{2}));  // the first registration is kept
    CHECK_EQ(app.state<Managed>().value, 1);
    CHECK(app.try_state<NeverManaged>() == nullptr);
    // Leaves before the expected abort, so a failed check above ends without SIGABRT and the
    // parent notices it.
    if (test::failed()) std::_Exit(1);
    (void)app.state<NeverManaged>();
    return {};
  });
  return test::run_app(builder, test::make_context({}, {}, {}));
}

DISPLAY_CASE(missing_state) {
  auto child = test::run_child("missing_state_child");
  CHECK_EQ(child.signal, SIGABRT);
  // The abort text must carry the type's name, so renaming the struct means changing this string
  // too.
  CHECK(child.err.find("NeverManaged") != std::string::npos);
  return 0;
}
