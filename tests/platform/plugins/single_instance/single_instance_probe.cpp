// A program that uses the single-instance facility the way the desktop client does, for the tests.
//
//   single_instance_probe APP_ID serve LOG READY [RELEASE_AFTER]
//     Claims the instance (exit 3 if it is not primary), writes READY, appends one line to LOG for
//     every later start: "main=<0|1>" (whether the callback ran on the main thread), the cwd and
//     the argv, separated by '\x1f'. After RELEASE_AFTER deliveries it calls release(), writes
//     READY.released, and keeps running until it is killed.
//   single_instance_probe APP_ID vanish READY
//     Claims the instance, writes READY, and ends the process without replying at the first call.
//   single_instance_probe APP_ID hang READY
//     Claims the instance, writes READY, and never answers a later start: its callback blocks.
//   single_instance_probe APP_ID claim [ARGS...]
//     Claims the instance; a later start exits 0 inside claim(). Otherwise prints "primary" or
//     "alone" and exits 0.

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "trellis/plugins/single_instance.h"

namespace {

void append_line(const std::string& file, const std::string& line) {
  // One write on an O_APPEND descriptor: lines from concurrent calls never interleave.
  const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    std::perror("probe log");
    std::abort();
  }
  close(fd);
}

void touch(const std::string& file) {
  std::ofstream(file) << "ok\n";
}

int serve(const std::string& app_id, const std::string& log, const std::string& ready,
          int release_after) {
  const auto main_thread = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable released_wanted;
  int deliveries = 0;

  auto instance = trellis::SingleInstance::claim(
      app_id, [&](const std::vector<std::string>& argv, const std::string& cwd) {
        std::string line = std::this_thread::get_id() == main_thread ? "main=1" : "main=0";
        line += '\x1f' + cwd;
        for (const auto& argument : argv) line += '\x1f' + argument;
        append_line(log, line + "\n");
        std::lock_guard lock(mutex);
        if (++deliveries == release_after) released_wanted.notify_one();
      });
  if (!instance->is_primary()) {
    std::puts("not primary");
    return 3;
  }
  touch(ready);

  if (release_after > 0) {
    std::unique_lock lock(mutex);
    released_wanted.wait(lock, [&] { return deliveries >= release_after; });
    lock.unlock();
    instance->release();
    touch(ready + ".released");
  }
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[2]) == "serve") {
    return serve(argv[1], argv[3], argv[4], argc >= 6 ? std::atoi(argv[5]) : 0);
  }
  if (argc >= 4 && std::string(argv[2]) == "vanish") {
    auto instance = trellis::SingleInstance::claim(argv[1], [](auto, auto) { _exit(0); });
    if (!instance->is_primary()) return 3;
    touch(argv[3]);
    for (;;) pause();
  }
  if (argc >= 4 && std::string(argv[2]) == "hang") {
    auto instance = trellis::SingleInstance::claim(argv[1], [](auto, auto) {
      for (;;) pause();
    });
    if (!instance->is_primary()) return 3;
    touch(argv[3]);
    for (;;) pause();
  }
  if (argc >= 3 && std::string(argv[2]) == "claim") {
    auto instance = trellis::SingleInstance::claim(argv[1], [](auto, auto) {});
    std::puts(instance->is_primary() ? "primary" : "alone");
    return 0;
  }
  std::fputs(
      "usage: single_instance_probe APP_ID serve LOG READY [N] | APP_ID vanish READY | "
      "APP_ID hang READY | APP_ID claim [ARGS]\n",
      stderr);
  return 2;
}
