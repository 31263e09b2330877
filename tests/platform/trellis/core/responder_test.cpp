/*
 * Checks an object that carries the one answer to a command and is shared by its copies. Each test
 * builds a responder over a recorder inside a block and counts the answers after it, when the last
 * copy is gone, so an answer given on destruction is counted as well.
 */
#include "trellis/responder.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace trellis {
namespace {

// The answers a responder delivered, from whichever thread.
struct Answers {
  // The returned function keeps a pointer to this object, so the Answers must outlive every copy
  // of the responder.
  Responder::Deliver deliver() {
    return [this](bool ok, std::string text) {
      std::lock_guard lock(mutex);
      got.emplace_back(ok, std::move(text));
    };
  }
  std::mutex mutex;
  std::vector<std::pair<bool, std::string>> got;
};

TEST(Responder, OnlyTheFirstOfAnswersRacingOnSeveralThreadsIsDelivered) {
  Answers answers;
  {
    Responder responder("race", answers.deliver());
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int t = 0; t < 8; ++t) {
      // Even threads resolve and odd ones reject, each through its own copy; a thread that loses
      // the race must still see the call as answered.
      threads.emplace_back([copy = responder, t] {
        if (t % 2 == 0) {
          copy.resolve(t);
        } else {
          copy.reject("thread " + std::to_string(t));
        }
        EXPECT_TRUE(copy.answered());
      });
    }
    for (auto& thread : threads) thread.join();
  }
  ASSERT_EQ(answers.got.size(), 1U);
}

TEST(Responder, TheLastCopyGoneWithoutAnAnswerRejectsOnce) {
  Answers answers;
  {
    Responder responder("quiet", answers.deliver());
    // The thread's copy is gone once join returns, but the outer responder lives on, so nothing
    // may be delivered yet.
    std::thread([copy = responder] { EXPECT_FALSE(copy.answered()); }).join();
    EXPECT_TRUE(answers.got.empty()) << "a copy is still alive";
  }
  ASSERT_EQ(answers.got.size(), 1U);
  EXPECT_EQ(answers.got[0], std::make_pair(false, std::string("command quiet returned no answer")));
}

TEST(Responder, AnswersAsJsonText) {
  struct Case {
    const char* name;
    std::function<void(const Responder&)> answer;
    bool ok;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"json text keeps its key order",
       [](const Responder& r) { r.resolve_json_text(R"({"b":1,"a":2})"); }, true,
       R"({"b":1,"a":2})"},
      {"text that is not one json value", [](const Responder& r) { r.resolve_json_text("1 2"); },
       false, "command c answered with text that is not JSON"},
      {"a cut-off object", [](const Responder& r) { r.resolve_json_text("{"); }, false,
       "command c answered with text that is not JSON"},
      {"a string that is not UTF-8", [](const Responder& r) { r.resolve("a\xff"); }, true,
       "\"a\xEF\xBF\xBD\""},
      {"a rejection", [](const Responder& r) { r.reject("no"); }, false, "no"},
  };
  for (const auto& c : cases) {
    Answers answers;
    {
      Responder responder("c", answers.deliver());
      c.answer(responder);
      // Text that is not JSON has by now become a rejection, and that uses up the answer just as a
      // success does.
      responder.resolve(nullptr);  // too late: ignored
    }
    ASSERT_EQ(answers.got.size(), 1U) << c.name;
    EXPECT_EQ(answers.got[0], std::make_pair(c.ok, c.text)) << c.name;
  }
}

}  // namespace
}  // namespace trellis
