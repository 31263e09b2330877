// Runs the display tests; ctest starts one process per test, each with its own home and bus.

#include <glib.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "notify_harness.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  notify_test::prepare_environment();
  // A test that hangs fails here, before the outer time limit; its bus ends with the process.
  std::signal(SIGALRM, [](int) {
    static const char message[] = "test timed out\n";
    (void)!write(2, message, sizeof message - 1);
    std::_Exit(3);
  });
  alarm(60);
  return RUN_ALL_TESTS();
}
