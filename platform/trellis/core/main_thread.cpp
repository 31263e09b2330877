#include "trellis/main_thread.h"

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "trellis/fatal.h"
#include "trellis/glib_holders.h"

namespace trellis {

// The tasks waiting for the loop, by urgency, and the two sources that run them. Posting threads
// touch only what the mutex guards and wake the context up; everything else is the loop thread's.
struct LoopQueue::Tasks {
  struct Entry {
    std::function<void()> task;
    bool deletion = false;  // run even when the queue closes
  };

  // Ready while its queue holds a task; runs one a dispatch. It may recurse, so that a loop run
  // inside a task still serves the tasks queued behind it.
  struct Source {
    GSource base;  // first: GLib allocates and frees the whole struct
    Tasks* tasks;
    std::deque<Entry>* queued;
  };

  explicit Tasks(GMainContext* wanted)
      : context(g_main_context_ref(wanted != nullptr ? wanted : g_main_context_default())),
        urgent_source(attach_source(G_PRIORITY_DEFAULT, urgent)),
        idle_source(attach_source(G_PRIORITY_DEFAULT_IDLE, idle)) {}

  ~Tasks() {
    g_source_destroy(urgent_source.get());
    g_source_destroy(idle_source.get());
  }

  Tasks(const Tasks&) = delete;
  Tasks& operator=(const Tasks&) = delete;

  glib::OwnedSource attach_source(int priority, std::deque<Entry>& queued) {
    static GSourceFuncs funcs{prepare, check, dispatch, nullptr, nullptr, nullptr};
    GSource* source = g_source_new(&funcs, sizeof(Source));
    auto* own = &of(source);
    own->tasks = this;
    own->queued = &queued;
    g_source_set_priority(source, priority);
    g_source_set_can_recurse(source, TRUE);
    g_source_attach(source, context.get());
    return glib::OwnedSource(source);
  }

  // GLib allocated the whole Source and hands back its first member.
  static Source& of(GSource* source) { return *reinterpret_cast<Source*>(source); }

  static gboolean prepare(GSource* source, gint* timeout) {
    *timeout = -1;
    return check(source);
  }

  static gboolean check(GSource* source) {
    Source& own = of(source);
    std::lock_guard lock(own.tasks->mutex);
    return static_cast<gboolean>(!own.queued->empty());
  }

  static gboolean dispatch(GSource* source, GSourceFunc /*callback*/, gpointer /*data*/) {
    Source& own = of(source);
    Entry entry;
    {
      std::lock_guard lock(own.tasks->mutex);
      if (own.queued->empty()) return G_SOURCE_CONTINUE;
      entry = std::move(own.queued->front());
      own.queued->pop_front();
    }
    guard("main-loop task", [&entry] { entry.task(); });
    return G_SOURCE_CONTINUE;
  }

  void push(std::deque<Entry>& queued, Entry entry) {
    {
      std::lock_guard lock(mutex);
      if (closed) return;  // `entry` is dropped here, outside the lock: dropping may post again
      queued.push_back(std::move(entry));
    }
    g_main_context_wakeup(context.get());
  }

  const glib::OwnedMainContext context;
  std::mutex mutex;
  bool closed = false;
  std::deque<Entry> urgent;
  std::deque<Entry> idle;
  // Deletions asked from another thread after the queue closed: no loop is left to run them.
  std::vector<std::function<void()>> late_deletions;
  glib::OwnedSource urgent_source;
  glib::OwnedSource idle_source;
};

LoopQueue::LoopQueue(GMainContext* context) : tasks_(std::make_unique<Tasks>(context)) {}

LoopQueue::~LoopQueue() {
  close();
  for (;;) {
    std::vector<std::function<void()>> late;
    {
      std::lock_guard lock(tasks_->mutex);
      late.swap(tasks_->late_deletions);
    }
    if (late.empty()) break;
    for (auto& deletion : late) guard("main-loop task", deletion);
  }
}

void LoopQueue::mark_loop_thread() {
  loop_thread_ = std::this_thread::get_id();
}

bool LoopQueue::on_loop_thread() const {
  return loop_thread_.load() == std::this_thread::get_id();
}

void LoopQueue::post(std::function<void()> task) {
  tasks_->push(tasks_->urgent, Tasks::Entry{std::move(task)});
}

void LoopQueue::post_when_idle(std::function<void()> task) {
  tasks_->push(tasks_->idle, Tasks::Entry{std::move(task)});
}

void LoopQueue::run(std::function<void()> task) {
  if (on_loop_thread()) {
    task();
  } else {
    post(std::move(task));
  }
}

void LoopQueue::post_deletion(std::function<void()> deletion) {
  {
    std::lock_guard lock(tasks_->mutex);
    if (tasks_->closed) {
      tasks_->late_deletions.push_back(std::move(deletion));
      return;
    }
    tasks_->urgent.push_back(Tasks::Entry{std::move(deletion), true});
  }
  g_main_context_wakeup(tasks_->context.get());
}

void LoopQueue::close() {
  std::deque<Tasks::Entry> urgent;
  std::deque<Tasks::Entry> idle;
  {
    std::lock_guard lock(tasks_->mutex);
    tasks_->closed = true;
    urgent.swap(tasks_->urgent);
    idle.swap(tasks_->idle);
  }
  // Outside the lock: a dropped task lets its waiter go, and both may post again.
  idle.clear();
  for (auto& entry : urgent) {
    if (entry.deletion) {
      guard("main-loop task", entry.task);
    } else {
      entry.task = nullptr;
    }
  }
}

LoopQueue& main_loop_queue() {
  static auto* queue = new LoopQueue;  // never destroyed: threads may post while the process ends
  return *queue;
}

}  // namespace trellis
