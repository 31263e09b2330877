#include "trellis/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_support/wait.h"
#include "trellis/glib_holders.h"

namespace trellis {
namespace {

using namespace std::chrono_literals;

// A loop on a context of its own, run by the test's thread, which is the queue's loop thread.
struct PrivateLoop {
  PrivateLoop() { queue->mark_loop_thread(); }

  // Dispatches what is due until `done` holds; false when the limit passes first.
  bool spin_until(const std::function<bool()>& done) const {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      g_main_context_iteration(context.get(), FALSE);
    }
    return true;
  }

  glib::OwnedMainContext context{g_main_context_new()};
  glib::OwnedMainLoop loop{g_main_loop_new(context.get(), FALSE)};
  std::unique_ptr<LoopQueue> queue = std::make_unique<LoopQueue>(context.get());
  std::thread::id thread = std::this_thread::get_id();
};

// Counts its instances and the ones deleted on a thread other than the loop's.
struct Counted {
  explicit Counted(std::thread::id loop_thread) : loop_thread(loop_thread) { ++live; }
  ~Counted() {
    --live;
    if (std::this_thread::get_id() != loop_thread) ++deleted_elsewhere;
  }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

  std::thread::id loop_thread;
  static inline std::atomic<int> live{0};
  static inline std::atomic<int> deleted_elsewhere{0};
};

// Joins the threads once they have all finished; a thread still waiting after the limit is a hang,
// and the test ends the process rather than leave it running on the test's stack.
void join_within(std::vector<std::thread>& threads, const std::atomic<int>& finished) {
  if (!test_support::eventually([&] { return finished == static_cast<int>(threads.size()); },
                                30s)) {
    std::fprintf(stderr, "%d of %zu posting threads still wait for the loop\n",
                 static_cast<int>(threads.size()) - finished.load(), threads.size());
    std::abort();
  }
  for (auto& thread : threads) thread.join();
}

TEST(LoopQueue, EveryCallFromSeveralThreadsIsRunOrAnsweredAsEndedWhenTheLoopEnds) {
  PrivateLoop loop;
  LoopQueue& queue = *loop.queue;
  const int live_before = Counted::live;
  constexpr int threads_posting = 8;
  constexpr int calls_after_the_end = 20;
  std::atomic<int> ran{0};
  std::atomic<int> ran_elsewhere{0};
  std::atomic<int> answered{0};
  std::atomic<int> wrong_answers{0};
  std::atomic<int> ended{0};
  std::atomic<int> finished{0};

  std::vector<std::thread> threads;
  threads.reserve(threads_posting);
  for (int t = 0; t < threads_posting; ++t) {
    threads.emplace_back([&] {
      int after_the_end = 0;
      for (int i = 0; after_the_end < calls_after_the_end; ++i) {
        // Each round shares an object with two tasks; whoever lets go last deletes it.
        auto object = queue.make_owned(new Counted(loop.thread));
        queue.post_when_idle([object] {});
        const auto answer = queue.call<int>([&, object, i] {
          if (std::this_thread::get_id() != loop.thread) ++ran_elsewhere;
          ++ran;
          return i;
        });
        object.reset();
        if (!answer) {
          ++ended;
          ++after_the_end;
        } else if (*answer != i) {
          ++wrong_answers;
        } else {
          ++answered;
        }
      }
      ++finished;
    });
  }

  // The loop ends while every thread is still posting.
  struct EndLoop {
    GMainLoop* loop;
    std::atomic<int>* answered;
  } end{loop.loop.get(), &answered};
  glib::OwnedSource check(g_timeout_source_new(1));
  g_source_set_callback(
      check.get(),
      [](gpointer data) -> gboolean {
        auto* end = static_cast<EndLoop*>(data);
        if (end->answered->load() < 400) return G_SOURCE_CONTINUE;
        g_main_loop_quit(end->loop);
        return G_SOURCE_REMOVE;
      },
      &end, nullptr);
  g_source_attach(check.get(), loop.context.get());
  g_main_loop_run(loop.loop.get());
  queue.close();
  join_within(threads, finished);

  EXPECT_GE(answered, 400);
  EXPECT_EQ(ran, answered) << "a call ran without its answer arriving, or the other way round";
  EXPECT_EQ(ended, threads_posting * calls_after_the_end);
  EXPECT_EQ(wrong_answers, 0);
  EXPECT_EQ(ran_elsewhere, 0);
  // Objects let go on a posting thread after the end wait for the queue's own end.
  loop.queue.reset();
  EXPECT_EQ(Counted::live, live_before);
  EXPECT_EQ(Counted::deleted_elsewhere, 0);
}

TEST(LoopQueue, RunsTasksLaterOnItsLoopInOrderAndIdleOnesLast) {
  PrivateLoop loop;
  LoopQueue& queue = *loop.queue;
  std::string order;
  queue.post_when_idle([&] { order += 'i'; });
  queue.post([&] { order += 'a'; });
  queue.run([&] { order += 'r'; });  // the loop's own thread: at once
  queue.post([&] { order += 'b'; });
  EXPECT_EQ(queue.call<int>([] { return 7; }), 7);  // at once too, rather than wait on itself
  EXPECT_EQ(order, "r");
  ASSERT_TRUE(loop.spin_until([&] { return order.size() == 4; }));
  EXPECT_EQ(order, "rabi");
}

TEST(LoopQueue, TasksBehindOneThatSpinsTheLoopStillRun) {
  PrivateLoop loop;
  LoopQueue& queue = *loop.queue;
  bool inner_ran = false;
  bool outer_saw_inner = false;
  queue.post([&] {
    queue.post([&] { inner_ran = true; });
    outer_saw_inner = loop.spin_until([&] { return inner_ran; });
  });
  ASSERT_TRUE(loop.spin_until([&] { return inner_ran; }));
  EXPECT_TRUE(outer_saw_inner);
}

TEST(LoopQueue, ClosingDropsTheTasksButRunsTheDeletions) {
  PrivateLoop loop;
  LoopQueue& queue = *loop.queue;
  const int live_before = Counted::live;
  bool ran = false;
  auto kept = std::make_shared<int>(0);
  queue.post([&ran, kept] { ran = true; });
  // An object let go on another thread while the loop is not running: its deletion waits in the
  // queue.
  std::thread([&] { (void)queue.make_owned(new Counted(loop.thread)); }).join();
  ASSERT_EQ(Counted::live, live_before + 1);

  queue.close();
  EXPECT_EQ(Counted::live, live_before);
  EXPECT_EQ(Counted::deleted_elsewhere, 0);
  EXPECT_EQ(kept.use_count(), 1) << "the dropped task still holds what it captured";

  // From now on a call is answered at once, and a posted task is dropped at once.
  std::optional<std::optional<int>> answer;
  std::thread([&] {
    answer = queue.call<int>([] { return 1; });
    queue.post([kept] {});
  }).join();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, std::nullopt);
  EXPECT_EQ(kept.use_count(), 1);
  g_main_context_iteration(loop.context.get(), FALSE);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace trellis
