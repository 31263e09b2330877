#pragma once
// The small world of the display tests: a private home per test, checks, a stand-in context with
// its own pages and grants, a loopback HTTP server and re-running this program as a child.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main_window.h"
#include "stand_in_assets.h"
#include "test_process.h"
#include "test_support/loopback_server.h"
#include "trellis/app.h"
#include "trellis/command.h"
#include "trellis/context.h"
#include "trellis/window.h"

extern const char kCoreScript[];

namespace test {

// ---- cases -------------------------------------------------------------------------------

using CaseBody = int (*)();
bool register_case(const std::string& name, CaseBody body);
// A case: a GoogleTest test of the suite trellis_gtk that passes when the body returns 0 and no
// check failed.
#define DISPLAY_CASE(name)                     \
  static int case_##name();                    \
  TEST(trellis_gtk, name) {                    \
    EXPECT_EQ(test::run_body(case_##name), 0); \
  }                                            \
  static int case_##name()
// A body that a case runs in a child process (see run_child); not a test of its own.
#define DISPLAY_CHILD(name)                                                      \
  static int case_##name();                                                      \
  static const bool registered_##name = test::register_case(#name, case_##name); \
  static int case_##name()

int run_body(CaseBody body);

// ---- checks ------------------------------------------------------------------------------

void fail(const char* file, int line, const std::string& what);
bool failed();
#define CHECK(cond) ((cond) ? true : (test::fail(__FILE__, __LINE__, "CHECK(" #cond ")"), false))
#define CHECK_EQ(a, b)                                                                          \
  do {                                                                                          \
    const auto& va = (a);                                                                       \
    const auto& vb = (b);                                                                       \
    if (!(va == vb))                                                                            \
      test::fail(__FILE__, __LINE__, test::describe(#a, va) + " != " + test::describe(#b, vb)); \
  } while (0)

template <class T>
std::string describe(const char* expression, const T& value) {
  if constexpr (std::is_convertible_v<T, std::string>) {
    return std::string(expression) + " = \"" + std::string(value) + "\"";
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return std::string(expression) + " = " + value.dump();
  } else if constexpr (std::is_arithmetic_v<T>) {
    return std::string(expression) + " = " + std::to_string(value);
  } else {
    return expression;
  }
}

// Ends the test app's loop with 0, or 1 after a failed check.
void finish(const trellis::App& app);

// ---- environment -------------------------------------------------------------------------

// The private folder of this test (HOME, XDG_* live under it).
using test_support::read_file;
using test_support::scratch;
using test_support::write_file;

// ---- the stand-in context ----------------------------------------------------------------

using test_support::TestAssets;

// "'sha256-…'" of a script text.
std::string script_hash(const std::string& script);

inline constexpr const char* kPolicy =
    "default-src 'self'; script-src 'self'; connect-src 'self' http://127.0.0.1:*";
inline constexpr const char* kIdentifier = "io.quenlodar.trellis-test";

// A context with the core page script, the files and hashes given, and Local grants in the
// window "main" for `granted`.
trellis::AppContext make_context(std::map<std::string, std::string> files,
                                 std::vector<std::string> hashes,
                                 const std::vector<std::string>& granted);
const TestAssets& assets_of(const trellis::App& app);

// The app with the window "main" (by default on the local index.html), run.
using test_support::MainWindow;
using test_support::run_app;
using test_support::run_main_window;
using test_support::script_page;

// ---- loopback HTTP -----------------------------------------------------------------------

using test_support::LoopbackServer;
using test_support::Route;

// ---- children ----------------------------------------------------------------------------

struct ChildResult {
  bool exited = false;
  int status = -1;  // exit status when exited
  int signal = 0;   // the terminating signal otherwise
  std::string err;  // standard error
};

// Runs `program` (default: this program) with the case name in TRELLIS_TEST_CASE, the extra
// arguments and the extra environment.
ChildResult run_child(const std::string& case_name, const std::vector<std::string>& args = {},
                      const std::map<std::string, std::string>& env = {},
                      const std::string& program = "");

}  // namespace test
