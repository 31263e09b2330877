#pragma once
// The world of one display test process: a private home (HOME and the XDG folders) that the
// children it starts share and that the top process removes at its end, bodies that a case runs
// in a child, and capturing standard error.

#include <filesystem>
#include <functional>
#include <string>

#include "test_support/files.h"
#include "test_support/spin_until.h"

namespace test_support {

// The private home of this process and its children.
const std::filesystem::path& scratch();
// Makes the home and points HOME, the XDG variables and the desktop's switches (accessibility bus,
// shader cache, GSettings) at private or inert places.
void setup_environment();

// A body that a case runs in a child process: the child starts this program again with the name
// in TRELLIS_TEST_CASE, and the body's result is its exit status.
using ChildBody = std::function<int()>;
bool register_child_case(const std::string& name, ChildBody body);
int run_child_case(const std::string& name);

// Standard error goes to a file in the scratch home until `take` puts it back and returns what was
// written, so a case can count the lines that the code under test writes.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string take();

 private:
  std::filesystem::path log_;
  int saved_ = -1;
};

// How often `needle` stands in `text`.
int count_of(const std::string& text, const std::string& needle);

}  // namespace test_support
