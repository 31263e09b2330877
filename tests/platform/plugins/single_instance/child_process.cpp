/*
 * Runs test programs as direct children through fork and execve, and collects how they end. A pid
 * from start() has to reach wait_for() or stop(), since these reap the child. wait_for() polls and
 * falls back on stop() when the limit passes, so no child outlives its wait.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "test_support/wait.h"

extern char** environ;

namespace si_test {

pid_t start(const Launch& launch) {
  // Everything the child needs is built before fork: only async-signal-safe calls follow it.
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    // Only the first '=' separates, so "A=b=c" gives the name A and the value "b=c".
    if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // Applied after the inherited variables, so the launch's own values win and nullopt removes an
  // inherited one.
  for (const auto& [name, value] : launch.env) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  std::vector<std::string> env_texts;
  env_texts.reserve(env.size());
  for (const auto& [name, value] : env)
    env_texts.push_back(std::string(name).append("=").append(value));
  // These pointers refer into env_texts, which must stay unchanged until execve. The null at the
  // end is how execve finds the end of the list; argv below is built the same way.
  std::vector<char*> envp;
  envp.reserve(env_texts.size() + 1);
  for (auto& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_texts = launch.argv;
  std::vector<char*> argv;
  argv.reserve(argv_texts.size() + 1);
  for (auto& text : argv_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  int output = -1;
  if (!launch.output_file.empty()) {
    // O_CLOEXEC closes this descriptor at execve. The copies made by dup2 do not inherit the flag,
    // so stdout and stderr stay open.
    output = open(launch.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0) {
      std::perror("open output");
      std::abort();
    }
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::abort();
  }
  if (pid == 0) {
    if (launch.die_with_parent) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The parent may have died before prctl took effect, and then no signal would ever come. A
      // changed parent pid reveals that.
      if (getppid() != parent) _exit(127);
    }
    if (output >= 0) {
      dup2(output, STDOUT_FILENO);
      dup2(output, STDERR_FILENO);
    }
    // Exit status 126 means the folder could not be entered; 127 means the parent was gone or
    // execve failed.
    if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(126);
    // execve does not search PATH, so argv[0] must be a path; a relative one is resolved after the
    // chdir above.
    execve(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers copied from the test process, which would
    // otherwise run or be written twice.
    _exit(127);
  }
  if (output >= 0) close(output);
  return pid;
}

std::optional<Ended> wait_for(pid_t pid, std::chrono::milliseconds limit) {
  std::optional<Ended> ended;
  test_support::eventually(
      [&] {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
          ended =
              WIFEXITED(status) ? Ended{true, WEXITSTATUS(status)} : Ended{false, WTERMSIG(status)};
        }
        // 0 means still running. An error, -1, also ends the polling; `ended` then stays empty, as
        // it does after a timeout.
        return done != 0;
      },
      limit, std::chrono::milliseconds(10));
  if (!ended) stop(pid);
  return ended;
}

void stop(pid_t pid) {
  // SIGKILL cannot be caught, so the blocking wait is short. kill also succeeds on a child that
  // has ended but is not yet reaped, which is then reaped here.
  if (kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
}

bool wait_for_file(const std::string& path, std::chrono::milliseconds limit) {
  return test_support::eventually([&] { return std::filesystem::exists(path); }, limit,
                                  std::chrono::milliseconds(10));
}

}  // namespace si_test
