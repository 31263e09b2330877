/*
 * Runs a GLib main loop on its own thread and lets other threads execute functions there, blocking
 * until each has finished.
 */
#include "loop_thread.h"

#include <future>

namespace integration {
namespace {

struct Call {
  const std::function<void()>* function;
  std::promise<void> done;
};

gboolean run_call(gpointer data) {
  auto* call = static_cast<Call*>(data);
  (*call->function)();
  call->done.set_value();
  return G_SOURCE_REMOVE;
}

}  // namespace

LoopThread::LoopThread() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
  std::promise<void> started;
  auto running = started.get_future();
  thread_ = std::thread([this, &started] {
    g_main_context_push_thread_default(context_);
    // Signalled only after the push has acquired the context: from then on g_main_context_invoke
    // on another thread queues the call instead of running it in the caller.
    started.set_value();
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
  running.wait();
}

LoopThread::~LoopThread() {
  // Quitting from inside the loop ensures it is already running; a quit before g_main_loop_run
  // would be lost and join would hang.
  run([this] { g_main_loop_quit(loop_); });
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void LoopThread::run(const std::function<void()>& function) {
  // Waiting on the loop's own thread would block the loop that has to answer.
  if (thread_.get_id() == std::this_thread::get_id()) {
    function();
    return;
  }
  Call call{&function, {}};
  auto done = call.done.get_future();
  g_main_context_invoke(context_, run_call, &call);
  done.wait();
}

}  // namespace integration
