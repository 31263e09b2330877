/*
 * Supports test cases that run a body in a process of their own. A body reports problems through
 * fail, which sets a flag for the whole process, and run_body or finish turns that flag into the
 * exit code. run_child starts such a process with a case name in its environment, waits for it and
 * returns how it ended with its error output. The rest builds an application context with test
 * assets and permissions.
 */
#include "app_harness.h"

#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "trellis/glib_holders.h"

namespace test {
namespace {

// Atomic, so that checks may fail on any thread. Nothing here resets it: one failure marks the
// process until it ends.
std::atomic<bool> any_failure{false};

}  // namespace

bool register_case(const std::string& name, CaseBody body) {
  // Wraps the body in run_body, so a failed check counts even if the body returns 0.
  return test_support::register_child_case(name, [body] { return run_body(body); });
}

int run_body(CaseBody body) {
  const int status = body();
  // A nonzero status from the body wins; the flag matters only when the body returned 0. The flag
  // is read after the body has run, so its failures are included.
  return status != 0 ? status : (failed() ? 1 : 0);
}

// Records the failure and returns; the caller goes on unless it leaves by itself.
void fail(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what.c_str());
  any_failure = true;
}

bool failed() {
  return any_failure.load();
}

// The exit code is fixed at this call, so checks belong before it.
void finish(const trellis::App& app) {
  app.exit(failed() ? 1 : 0);
}

// Gives the quoted form of a hash source in a Content-Security-Policy. The 32 raw digest bytes,
// not their hex text, are encoded, which gives 44 characters of Base64.
std::string script_hash(const std::string& script) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()),
                    static_cast<gssize>(script.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string hash = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return hash;
}

trellis::AppContext make_context(std::map<std::string, std::string> files,
                                 std::vector<std::string> hashes,
                                 const std::vector<std::string>& granted) {
  trellis::AppContext context;
  context.config.product_name = "Trellis Test";
  context.config.version_text = "0.1.0";
  context.config.app_identifier = kIdentifier;
  context.config.local_page_policy = kPolicy;
  context.assets = std::make_unique<TestAssets>(std::move(files), std::move(hashes));
  context.package_info.display_name = "Trellis Test";
  context.page_api_scripts = {kCoreScript};
  context.authority.check_local_calls = true;
  test_support::grant_local_calls(context, granted);
  return context;
}

const TestAssets& assets_of(const trellis::App& app) {
  // The cast is unchecked: the app must have been built from a context whose assets are
  // TestAssets, as make_context creates them.
  return static_cast<const TestAssets&>(*app.context().assets);
}

ChildResult run_child(const std::string& case_name, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const std::string& program) {
  // An empty program means this same executable, found through the link that Linux keeps for the
  // running process.
  std::vector<std::string> argv{
      program.empty() ? std::filesystem::read_symlink("/proc/self/exe").string() : program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> c_argv;
  c_argv.reserve(argv.size() + 1);
  // The pointers refer to the strings in argv, so argv must not change or go away before the child
  // has been started. The closing null ends the list.
  for (auto& arg : argv) c_argv.push_back(arg.data());
  c_argv.push_back(nullptr);

  trellis::glib::OwnedStrv envp(g_get_environ());
  // g_environ_setenv takes over the array and returns the one to use from then on, hence release
  // and reset together. Working on a copy leaves this process's own environment unchanged.
  envp.reset(g_environ_setenv(envp.release(), "TRELLIS_TEST_CASE", case_name.c_str(), TRUE));
  // The value <unset> removes a variable instead of setting it. These entries come after the case
  // name, so one for TRELLIS_TEST_CASE would replace it.
  for (const auto& [name, value] : env) {
    envp.reset(value == "<unset>"
                   ? g_environ_unsetenv(envp.release(), name.c_str())
                   : g_environ_setenv(envp.release(), name.c_str(), value.c_str(), TRUE));
  }
  trellis::glib::OwnedChars err;
  gint wait_status = 0;
  trellis::glib::OwnedError error;
  ChildResult result;
  // Blocks until the child ends. Only its error output is captured; standard output goes where
  // this process's own goes.
  if (!g_spawn_sync(nullptr, c_argv.data(), envp.get(), G_SPAWN_CHILD_INHERITS_STDIN, nullptr,
                    nullptr, nullptr, err.out(), &wait_status, error.out())) {
    fail(__FILE__, __LINE__, std::string("cannot start the child: ") + error.message());
  } else {
    // An exit with code 3 gives exited true, status 3 and signal 0; a child killed by signal 9
    // gives exited false, status -1 and signal 9.
    result.exited = WIFEXITED(wait_status);
    result.status = result.exited ? WEXITSTATUS(wait_status) : -1;
    result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    result.err = err != nullptr ? err.get() : "";
    // The child's diagnostics belong in this test's log.
    std::fprintf(stderr, "---- child %s ----\n%s---- end of child ----\n", case_name.c_str(),
                 result.err.c_str());
  }
  return result;
}

}  // namespace test
