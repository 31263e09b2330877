#pragma once
// Starting test programs with an environment of their own, and waiting for them with a limit.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_support/files.h"

namespace si_test {

struct Launch {
  std::vector<std::string> argv;
  std::map<std::string, std::optional<std::string>> env;  // nullopt: unset in the child
  std::string cwd;                                        // "" keeps the test's
  std::string output_file;                                // stdout and stderr; "" keeps the test's
  bool die_with_parent = true;
};

pid_t start(const Launch& launch);

struct Ended {
  bool exited = false;  // else killed by a signal
  int code = 0;         // exit status or signal number
};

// Waits for the child; nullopt (after killing it) when it has not ended within the limit.
std::optional<Ended> wait_for(pid_t pid, std::chrono::milliseconds limit);

// Stops a child that is still running and reaps it.
void stop(pid_t pid);

using test_support::read_file;
bool wait_for_file(const std::string& path, std::chrono::milliseconds limit);

}  // namespace si_test
