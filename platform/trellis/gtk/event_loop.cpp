// The GTK event loop: ready and setup, run events, exit requests and the exit itself.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "app_core.h"
#include "main_thread.h"
#include "tray.h"
#include "tray_icon_folder.h"
#include "trellis/fatal.h"

namespace trellis {
namespace gtk {
namespace {

void on_ready(App app) {
  AppCore& core = app.core();
  if (core.setup) {
    if (Status status = core.setup(app); !status) {
      fatal("Failed to setup app: error encountered during setup hook: " + status.error().message);
    }
  }
  RunEvent event = RunEvent::ready();
  dispatch_run_event(app, event);
}

// The end of the desktop session (SIGTERM, SIGHUP) and an interrupt are quits: the exit work
// runs as after an exit request with code 0.
void end_on_signals(const App& app) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add_full(
        G_PRIORITY_HIGH, signal,
        [](gpointer data) -> gboolean {
          guard("signal", [data] { request_exit(*static_cast<App*>(data), 0); });
          return G_SOURCE_CONTINUE;
        },
        new App(app), [](gpointer data) { delete static_cast<App*>(data); });
  }
}

[[noreturn]] void exit_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the program's one way out, taken once
  std::exit(code);
}

}  // namespace

void dispatch_run_event(App& app, RunEvent& event) {
  for (const auto& plugin : app.core().plugins) plugin->on_run_event(app, event);
  if (app.core().on_run_event) app.core().on_run_event(app, event);
}

void request_exit(App& app, std::optional<int> code) {
  AppCore& core = app.core();
  if (core.loop_state.load() != LoopState::Running) return;
  RunEvent event = RunEvent::exit_requested(code);
  dispatch_run_event(app, event);
  if (!code && event.prevented()) return;
  core.exit_code = code.value_or(0);
  core.loop_state = LoopState::Ending;
  g_main_loop_quit(core.loop.get());
}

void cleanup_before_exit(AppCore& core) {
  if (core.cleaned_up.exchange(true)) return;
  std::map<std::string, std::shared_ptr<Tray>, std::less<>> trays;
  {
    std::lock_guard lock(core.trays_mutex);
    trays.swap(core.trays);
  }
  for (auto& [id, tray] : trays) tray->remove();
  remove_tray_image_folder();
}

}  // namespace gtk

void App::exit(int code) const {
  const auto state = core_->loop_state.load();
  if (state == gtk::LoopState::Running || state == gtk::LoopState::Ending) {
    gtk::run_on_main([app = *this, code]() mutable { gtk::request_exit(app, code); });
    return;
  }
  // No loop to take the request: before it started, or after it ended.
  gtk::cleanup_before_exit(*core_);
  gtk::exit_process(code);
}

void App::run(RunEventHandler on_event) const {
  gtk::AppCore& core = *core_;
  if (!gtk::on_main_thread()) fatal("the event loop must run on the thread that built the app");
  core.on_run_event = std::move(on_event);
  core.loop.reset(g_main_loop_new(nullptr, FALSE));
  core.loop_state = gtk::LoopState::Running;
  gtk::end_on_signals(*this);

  auto* ready = new App(*this);
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        guard("setup", [data] { gtk::on_ready(*static_cast<App*>(data)); });
        return G_SOURCE_REMOVE;
      },
      ready, [](gpointer data) { delete static_cast<App*>(data); });

  g_main_loop_run(core.loop.get());
  core.loop_state = gtk::LoopState::Ended;
  // Threads that wait on the loop (a second start reading the window's address) get their answer
  // now: the plugins' exit work may wait for those threads.
  gtk::close_main_thread_queue();

  App app(*this);
  guard("exit", [&] {
    for (const auto& plugin : core.plugins) plugin->on_exit(app);
    RunEvent event = RunEvent::exit();
    if (core.on_run_event) core.on_run_event(app, event);
  });
  gtk::cleanup_before_exit(core);
  gtk::exit_process(core.exit_code);
}

}  // namespace trellis
