// Runs the display test cases under GoogleTest, one process per case; a child run by a case runs
// the body named in TRELLIS_TEST_CASE instead.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "app_harness.h"

int main(int argc, char** argv) {
  const char* child = std::getenv("TRELLIS_TEST_CASE");
  if (child == nullptr) ::testing::InitGoogleTest(&argc, argv);
  test::setup_environment();
  // A case that hangs fails here instead of waiting for the outer time limit, even when its main
  // thread is blocked.
  std::signal(SIGALRM, [](int) {
    static const char message[] = "test case timed out\n";
    (void)!write(2, message, sizeof message - 1);
    std::_Exit(3);
  });
  alarm(60);
  return child != nullptr ? test::run_case(child) : RUN_ALL_TESTS();
}
