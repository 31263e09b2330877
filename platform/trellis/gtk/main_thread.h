#pragma once
// Work handed to the GLib main loop from any thread.

#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace trellis::gtk {

// Records the calling thread as the one that runs the main loop.
void mark_main_thread();
bool on_main_thread();

// Queues `task` on the default main context. It always runs later on the main loop, never on the
// calling thread; once the queue is closed, it is dropped unrun at once.
void post_to_main(std::function<void()> task);

// Like post_to_main, but the task waits until the main loop has nothing more urgent to do.
void post_to_main_when_idle(std::function<void()> task);

// Runs `task` at once on the main thread, else posts it.
void run_on_main(std::function<void()> task);

// The loop has stopped running for good: drops every task still queued and every one posted from
// now on, so that nobody waits for an answer that will never come. Main thread.
void close_main_thread_queue();

// Runs `task` on the main thread and waits for its answer; none when the task was dropped unrun.
template <class R>
std::optional<R> call_on_main(std::function<R()> task) {
  if (on_main_thread()) return task();
  auto promise = std::make_shared<std::promise<R>>();
  auto answer = promise->get_future();
  post_to_main([promise = std::move(promise), task = std::move(task)]() mutable {
    promise->set_value(task());
  });
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return std::nullopt;  // dropped: the promise went without a value
  }
}

// A shared_ptr whose object is deleted on the main thread, wherever the last owner lets go.
template <class T>
std::shared_ptr<T> make_main_thread_owned(T* object) {
  return std::shared_ptr<T>(object, [](T* p) {
    if (on_main_thread()) {
      delete p;
    } else {
      post_to_main([p] { delete p; });
    }
  });
}

}  // namespace trellis::gtk
