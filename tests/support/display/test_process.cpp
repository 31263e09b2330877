/*
 * Sets up the process's home and environment, and keeps a table of bodies that a child process can
 * run by name. Registration fills the table, and run_child_case looks the name up and passes on
 * the body's result.
 */
#include "test_process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "test_support/scratch_home.h"

namespace test_support {
namespace {

constexpr const char* kInheritedHome = "TRELLIS_TEST_SCRATCH";

const ScratchHome& home() {
  static const ScratchHome folder = [] {
    if (const char* inherited = std::getenv(kInheritedHome)) {
      return ScratchHome(ScratchHome::Inherited{inherited});
    }
    return ScratchHome("trellis-test");
  }();
  return folder;
}

// A local static exists from its first use, so static initializers in other source files can
// register bodies in whatever order they run.
std::map<std::string, ChildBody>& child_cases() {
  static std::map<std::string, ChildBody> all;
  return all;
}

}  // namespace

const std::filesystem::path& scratch() {
  return home().root();
}

void setup_environment() {
  // NOLINTBEGIN(concurrency-mt-unsafe): set before the test starts any thread
  setenv(kInheritedHome, scratch().c_str(), 1);
  for (const auto& entry : home().environment()) {
    const auto equals = entry.find('=');
    // Only the first '=' separates: "A=b=c" sets A to "b=c".
    setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  // NOLINTEND(concurrency-mt-unsafe)
}

// A repeated name replaces the earlier body. The constant result lets a static variable's
// initializer make the call.
bool register_child_case(const std::string& name, ChildBody body) {
  child_cases()[name] = std::move(body);
  return true;
}

int run_child_case(const std::string& name) {
  auto it = child_cases().find(name);
  if (it == child_cases().end()) {
    std::fprintf(stderr, "no test case named %s\n", name.c_str());
    return 2;
  }
  return it->second();
}

StderrCapture::StderrCapture() : log_(scratch() / "stderr.log"), saved_(dup(2)) {
  std::fflush(stderr);
  const int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, 2);
  close(fd);
}

StderrCapture::~StderrCapture() {
  take();
}

// The first call restores standard error and sets saved_ to -1; later calls, including the
// destructor's, then do nothing and return an empty string.
std::string StderrCapture::take() {
  if (saved_ < 0) return {};
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  saved_ = -1;
  return read_file(log_);
}

// Overlapping matches count, as the search resumes one character on: "aa" occurs twice in "aaa".
int count_of(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace test_support
