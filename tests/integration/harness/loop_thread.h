#pragma once
// A thread that runs a GLib main loop of its own, so that servers and bus objects of the test keep
// answering while the test's own thread waits.

#include <glib.h>

#include <functional>
#include <thread>

namespace integration {

class LoopThread {
 public:
  LoopThread();
  ~LoopThread();
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;

  // Runs the function on the loop's thread, with the loop's context as the thread default, and
  // waits for it to return.
  void run(const std::function<void()>& function);

 private:
  GMainContext* context_;
  GMainLoop* loop_;
  std::thread thread_;
};

}  // namespace integration
