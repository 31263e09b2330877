#pragma once
// What /proc tells about a running process: its threads, its open files and its children.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace integration {

// The "Threads:" line of /proc/<pid>/status; none when the process is gone.
std::optional<int> thread_count(pid_t pid);
// The entries of /proc/<pid>/fd; none when the process is gone.
std::optional<int> open_file_count(pid_t pid);
// The live processes (zombies left out) whose parent is `pid` and whose name (the kernel's 15-byte
// "comm") is `name`.
std::vector<pid_t> children_named(pid_t pid, const std::string& name);

}  // namespace integration
