// Runs the display tests under GoogleTest, one process per test (ctest starts each alone); a child
// that a case starts runs the body named in TRELLIS_TEST_CASE instead.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "test_process.h"

int main(int argc, char** argv) {
  const char* child = std::getenv("TRELLIS_TEST_CASE");
  if (child == nullptr) ::testing::InitGoogleTest(&argc, argv);
  test_support::setup_environment();
  // A test that hangs fails here instead of waiting for the outer time limit, even when its main
  // thread is blocked; a private bus it started ends with the process.
  std::signal(SIGALRM, [](int) {
    static const char message[] = "test case timed out\n";
    (void)!write(2, message, sizeof message - 1);
    std::_Exit(3);
  });
  alarm(60);
  return child != nullptr ? test_support::run_child_case(child) : RUN_ALL_TESTS();
}
