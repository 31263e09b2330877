/*
 * Starts the program under test as a child process with its output sent to files, and follows it
 * through waitpid. The kernel hands out an exit status only once, so running() stores it in ended_
 * when it first sees the end. wait() and the destructor both ask running() first and so never lose
 * or repeat that status.
 */
#include "program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "g_holders.h"
#include "sandbox.h"
#include "test_support/wait.h"

namespace integration {
namespace {

// Set in the child before exec, so that the program does not outlive a test that crashes.
void die_with_test(gpointer) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// The pointers borrow from `texts`, which must stay alive and unchanged while they are used. The
// null at the end marks the end of the list for exec.
std::vector<gchar*> c_strings(const std::vector<std::string>& texts) {
  std::vector<gchar*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const auto& text : texts) pointers.push_back(const_cast<gchar*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

Ended ended_of(int status) {
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  return {false, WTERMSIG(status)};
}

}  // namespace

Program::Program(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::filesystem::path& folder,
                 const std::string& name)
    : error_file_(folder / (name + ".stderr")) {
  std::vector<std::string> argv = {QUENLODAR_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto args = c_strings(argv);
  auto envp = c_strings(environment);
  const int out = open((folder / (name + ".stdout")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(error_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  GError* raw = nullptr;
  const bool started =
      g_spawn_async_with_fds(folder.c_str(), args.data(), envp.data(), G_SPAWN_DO_NOT_REAP_CHILD,
                             die_with_test, nullptr, &pid_, -1, out, err, &raw);
  // The child has its own copies of both descriptors, so these are closed whether the start worked
  // or not.
  close(out);
  close(err);
  if (!started) {
    const GErrorPtr error(raw);
    std::fprintf(stderr, "cannot start the program: %s\n", message_of(error).c_str());
    std::abort();
  }
}

Program::~Program() {
  // Only a child that still runs needs the signal and the wait; one that has ended was reaped by
  // running().
  if (running()) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  g_spawn_close_pid(pid_);
}

bool Program::running() {
  // After reaping, the pid may belong to another process, so it is not asked about again.
  if (ended_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    ended_ = ended_of(status);
    return false;
  }
  return true;
}

std::optional<Ended> Program::wait(std::chrono::milliseconds limit) {
  if (!test_support::eventually([&] { return !running(); }, limit, std::chrono::milliseconds(20))) {
    return std::nullopt;
  }
  return ended_;
}

std::string Program::error_output() const {
  return read_file(error_file_);
}

}  // namespace integration
