#include "desktop_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "trellis/error_text.h"
#include "trellis/fatal.h"

extern char** environ;

namespace trellis::deep_link {
namespace {

// posix_spawn's two settings objects, released on every path.
struct SpawnSettings {
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// Starts the tool with no input, its output dropped and none of this process's other descriptors.
// posix_spawn, unlike a fork of this large process, costs the same whatever the process's size.
Result<pid_t> spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  SpawnSettings settings;
  posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&settings.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&settings.actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&settings.actions, STDERR_FILENO + 1);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&settings.attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&settings.attributes, &signals);
  posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, args.front(), &settings.actions, &settings.attributes,
                                args.data(), environ);
  if (error != 0) return Error{argv.front() + ": " + trellis::error_text(error)};
  return pid;
}

void wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::shared_ptr<DesktopTools> DesktopTools::create() {
  return std::shared_ptr<DesktopTools>(new DesktopTools());
}

Status DesktopTools::run(std::vector<std::string> argv) {
  if (argv.empty()) return Error{"no tool to run"};
  glib::OwnedChars path(g_find_program_in_path(argv.front().c_str()));
  if (!path) return Error{argv.front() + ": not found on the search path"};
  argv.front() = path.get();
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(argv));
  if (running_ != 0) return {};
  return start_next_locked();
}

Status DesktopTools::start_next_locked() {
  Status last;
  while (!queue_.empty()) {
    const std::vector<std::string> argv = std::move(queue_.front());
    queue_.pop_front();
    auto pid = spawn(argv);
    if (!pid) {
      last = pid.error();
      continue;
    }
    running_ = pid.value();
    watch_.reset(g_child_watch_source_new(running_));
    g_source_set_callback(watch_.get(), G_SOURCE_FUNC(&DesktopTools::on_child_exited),
                          new std::shared_ptr<DesktopTools>(shared_from_this()), [](gpointer data) {
                            delete static_cast<std::shared_ptr<DesktopTools>*>(data);
                          });
    g_source_attach(watch_.get(), nullptr);
    return {};
  }
  return last;
}

void DesktopTools::on_child_exited(GPid pid, gint /*status*/, gpointer data) noexcept {
  trellis::guard("desktop tool exit", [&] {
    DesktopTools& self = **static_cast<std::shared_ptr<DesktopTools>*>(data);
    std::lock_guard lock(self.mutex_);
    if (self.running_ != pid) return;  // wait() has taken this run over
    self.running_ = 0;
    self.watch_.reset();
    (void)self.start_next_locked();
  });
}

void DesktopTools::wait() {
  std::lock_guard lock(mutex_);
  if (running_ != 0) {
    // The watch goes first, so that this wait is the only one that reaps the child; when GLib has
    // reaped it already, waitpid finds no child and the run is over.
    g_source_destroy(watch_.get());
    watch_.reset();
    wait_for(std::exchange(running_, 0));
  }
  while (!queue_.empty()) {
    const std::vector<std::string> argv = std::move(queue_.front());
    queue_.pop_front();
    if (auto pid = spawn(argv)) wait_for(pid.value());
  }
}

}  // namespace trellis::deep_link
