#include "lib/sign_in_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "url_test_helpers.h"

namespace quenlodar {
namespace {

using testing::url;

SignInRequest request(const char* server, const char* slug) {
  return {url(server), url(std::string("https://api.x.y/accounts/") + slug + "/login")};
}

TEST(SignInSlot, OneProbeAtATimeAndItsAnswerGoesToTheLastLink) {
  SignInSlot slot;
  EXPECT_TRUE(slot.offer(request("https://x.y/", "google")));
  EXPECT_FALSE(slot.offer(request("https://x.y/", "github")));
  EXPECT_FALSE(slot.offer(request("https://x.y/", "apple")));
  const auto settled = slot.settle(request("https://x.y/", "google"));
  EXPECT_EQ(settled.request.sign_in.href(), "https://api.x.y/accounts/apple/login");
  EXPECT_FALSE(settled.probe_again);

  // Free again: the next link starts a probe, and with none meanwhile the answer is its own.
  EXPECT_TRUE(slot.offer(request("https://x.y/", "github")));
  EXPECT_EQ(slot.settle(request("https://x.y/", "github")).request.sign_in.href(),
            "https://api.x.y/accounts/github/login");
  EXPECT_TRUE(slot.offer(request("https://x.y/", "google")));
}

// The answer is about one server: a link clicked after a change of server waits for a probe of
// the new one, and the slot stays taken until that answer is in.
TEST(SignInSlot, ALinkOfAnotherServerIsProbedAgain) {
  SignInSlot slot;
  EXPECT_TRUE(slot.offer(request("https://x.y/", "google")));
  EXPECT_FALSE(slot.offer(request("https://staging.x.y/", "github")));
  auto settled = slot.settle(request("https://x.y/", "google"));
  EXPECT_TRUE(settled.probe_again);
  EXPECT_EQ(settled.request.server.href(), "https://staging.x.y/");
  EXPECT_FALSE(slot.offer(request("https://staging.x.y/", "apple")));

  settled = slot.settle(settled.request);
  EXPECT_FALSE(settled.probe_again);
  EXPECT_EQ(settled.request.sign_in.href(), "https://api.x.y/accounts/apple/login");
  EXPECT_TRUE(slot.offer(request("https://x.y/", "google")));
}

TEST(SignInSlot, ClicksFromManyThreadsStartOneProbe) {
  SignInSlot slot;
  std::atomic<int> started{0};
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
        started += slot.offer(request("https://x.y/", "google")) ? 1 : 0;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(started.load(), 1);
}

}  // namespace
}  // namespace quenlodar
