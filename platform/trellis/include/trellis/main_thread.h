#pragma once
// Work handed from any thread to the thread that runs a GLib main loop.

#include <glib.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace trellis {

// The work queue of one GLib main context, served by the one thread that runs its loop. A task
// always runs later on that loop, never on the posting thread, in the order posted. Once the loop
// has stopped for good the queue is closed: every task still queued and every one posted from then
// on is dropped unrun, so that nobody waits for an answer that will never come.
class LoopQueue {
 public:
  // The queue of `context`; of the default main context when null.
  explicit LoopQueue(GMainContext* context = nullptr);
  // Closes the queue; the loop thread's, with the loop stopped. The objects handed out by
  // make_owned that are still alive must not outlive it.
  ~LoopQueue();
  LoopQueue(const LoopQueue&) = delete;
  LoopQueue& operator=(const LoopQueue&) = delete;

  // Records the calling thread as the one that runs the loop.
  void mark_loop_thread();
  bool on_loop_thread() const;

  void post(std::function<void()> task);
  // Like post, but the task waits until the loop has nothing more urgent to do.
  void post_when_idle(std::function<void()> task);
  // Runs `task` at once on the loop thread, else posts it.
  void run(std::function<void()> task);

  // Runs `task` on the loop thread and waits for its answer; none when the task was dropped unrun.
  template <class R>
  std::optional<R> call(std::function<R()> task);

  // A shared_ptr whose object is deleted on the loop thread, wherever the last owner lets go. When
  // the queue closes, the deletions still queued run at once; one asked from another thread after
  // that waits for the queue's own end, as no loop is left to run it.
  template <class T>
  std::shared_ptr<T> make_owned(T* object);

  // The loop has stopped for good: drops the queued tasks (but runs the queued deletions), and
  // every task posted from now on. Loop thread.
  void close();

 private:
  struct Tasks;
  void post_deletion(std::function<void()> deletion);

  std::unique_ptr<Tasks> tasks_;
  std::atomic<std::thread::id> loop_thread_{};
};

template <class R>
std::optional<R> LoopQueue::call(std::function<R()> task) {
  if (on_loop_thread()) return task();
  auto promise = std::make_shared<std::promise<R>>();
  auto answer = promise->get_future();
  post([promise = std::move(promise), task = std::move(task)]() mutable {
    promise->set_value(task());
  });
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return std::nullopt;  // dropped: the promise went without a value
  }
}

template <class T>
std::shared_ptr<T> LoopQueue::make_owned(T* object) {
  return std::shared_ptr<T>(object, [this](T* p) {
    if (on_loop_thread()) {
      delete p;
    } else {
      post_deletion([p] { delete p; });
    }
  });
}

// The queue of the default main context, which the program's main loop runs.
LoopQueue& main_loop_queue();

// Records the calling thread as the one that runs the main loop.
inline void mark_main_thread() {
  main_loop_queue().mark_loop_thread();
}
inline bool on_main_thread() {
  return main_loop_queue().on_loop_thread();
}
inline void post_to_main(std::function<void()> task) {
  main_loop_queue().post(std::move(task));
}
inline void post_to_main_when_idle(std::function<void()> task) {
  main_loop_queue().post_when_idle(std::move(task));
}
inline void run_on_main(std::function<void()> task) {
  main_loop_queue().run(std::move(task));
}
template <class R>
std::optional<R> call_on_main(std::function<R()> task) {
  return main_loop_queue().call<R>(std::move(task));
}
template <class T>
std::shared_ptr<T> make_main_thread_owned(T* object) {
  return main_loop_queue().make_owned(object);
}
// The main loop has stopped running for good. Main thread.
inline void close_main_thread_queue() {
  main_loop_queue().close();
}

}  // namespace trellis
