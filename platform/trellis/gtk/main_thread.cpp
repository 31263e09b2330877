#include "main_thread.h"

#include <glib.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "trellis/fatal.h"
#include "trellis/glib_holders.h"

namespace trellis::gtk {
namespace {

std::atomic<std::thread::id> main_thread_id{};

// The tasks posted and not yet run, by number. A task leaves the table when it runs or when the
// queue is closed; its source then finds nothing to run.
struct TaskTable {
  std::mutex mutex;
  bool closed = false;
  std::uint64_t last = 0;
  std::unordered_map<std::uint64_t, std::function<void()>> tasks;
};

TaskTable& task_table() {
  static auto* table = new TaskTable;  // never destroyed: threads may post while the process ends
  return *table;
}

std::function<void()> take_task(std::uint64_t number) {
  TaskTable& table = task_table();
  std::lock_guard lock(table.mutex);
  auto it = table.tasks.find(number);
  if (it == table.tasks.end()) return {};
  auto task = std::move(it->second);
  table.tasks.erase(it);
  return task;
}

gboolean run_task(gpointer data) {
  if (auto task = take_task(*static_cast<std::uint64_t*>(data))) {
    guard("main-loop task", [&task] { task(); });
  }
  return G_SOURCE_REMOVE;
}

void free_number(gpointer data) {
  delete static_cast<std::uint64_t*>(data);
}

// An idle source attached to the default context: unlike g_main_context_invoke_full, it never
// runs the task on the calling thread when the main loop happens not to own the context.
void post_with_priority(std::function<void()> task, int priority) {
  TaskTable& table = task_table();
  std::uint64_t number = 0;
  {
    std::lock_guard lock(table.mutex);
    if (!table.closed) {
      number = ++table.last;
      table.tasks.emplace(number, std::move(task));
    }
  }
  if (number == 0) return;  // closed: `task` is dropped here, outside the lock
  glib::OwnedSource source(g_idle_source_new());
  g_source_set_priority(source.get(), priority);
  g_source_set_callback(source.get(), run_task, new std::uint64_t(number), free_number);
  g_source_attach(source.get(), nullptr);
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

void close_main_thread_queue() {
  TaskTable& table = task_table();
  std::unordered_map<std::uint64_t, std::function<void()>> dropped;
  {
    std::lock_guard lock(table.mutex);
    table.closed = true;
    dropped.swap(table.tasks);
  }
  // Dropping a task lets its waiter go; it may post again, which is why the lock is not held.
  dropped.clear();
}

}  // namespace trellis::gtk
