#include "main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

#include "fatal.h"

namespace trellis::gtk {
namespace {

std::atomic<std::thread::id> main_thread_id{};

gboolean run_task(gpointer data) {
  guard("main-loop task", [data] { (*static_cast<std::function<void()>*>(data))(); });
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

// An idle source attached to the default context: unlike g_main_context_invoke_full, it never
// runs the task on the calling thread when the main loop happens not to own the context.
void post_with_priority(std::function<void()> task, int priority) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, priority);
  g_source_set_callback(source, run_task, new std::function<void()>(std::move(task)), free_task);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace

void mark_main_thread() {
  main_thread_id = std::this_thread::get_id();
}

bool on_main_thread() {
  return main_thread_id.load() == std::this_thread::get_id();
}

void post_to_main(std::function<void()> task) {
  post_with_priority(std::move(task), G_PRIORITY_DEFAULT);
}

void post_to_main_when_idle(std::function<void()> task) {
  post_with_priority(std::move(task), G_PRIORITY_DEFAULT_IDLE);
}

void run_on_main(std::function<void()> task) {
  if (on_main_thread()) {
    task();
  } else {
    post_to_main(std::move(task));
  }
}

}  // namespace trellis::gtk
