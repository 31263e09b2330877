// Runs one display test case: the case named in TRELLIS_TEST_CASE (a child run by another case),
// else the first argument.

#include <glib.h>

#include <cstdio>
#include <cstdlib>

#include "app_harness.h"

int main(int argc, char** argv) {
  const char* from_env = std::getenv("TRELLIS_TEST_CASE");
  std::string name = from_env != nullptr ? from_env : (argc > 1 ? argv[1] : "");
  test::setup_environment();
  // A case that hangs fails here instead of waiting for the outer time limit.
  g_timeout_add_seconds(
      60,
      [](gpointer) -> gboolean {
        std::fprintf(stderr, "test case timed out\n");
        std::_Exit(3);
      },
      nullptr);
  return test::run_case(name);
}
