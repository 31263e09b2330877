/*
 * Reads the state of a process from its folder under /proc, afresh on each call. A process may
 * vanish between any two steps, so a failed read is an expected result: the two counts turn it
 * into nullopt, and the scan for children skips that entry. That scan lists all of /proc and picks
 * by the parent's pid, since a stat file names the parent and not the children.
 */
#include "process_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <system_error>

namespace integration {
namespace {

std::filesystem::path proc(pid_t pid) {
  return std::filesystem::path("/proc") / std::to_string(pid);
}

// The text of a small file of /proc; none when the process is gone meanwhile.
std::optional<std::string> read_proc_file(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(fd);
  if (got < 0) return std::nullopt;
  return text;
}

struct Stat {
  std::string name;
  char state = 0;
  pid_t parent = 0;
};

// The name, state and parent's pid from /proc/<pid>/stat: "pid (name) state ppid ...". The name
// may hold spaces and parentheses, so it ends at the last ')'.
std::optional<Stat> stat_of(pid_t pid) {
  const auto text = read_proc_file(proc(pid) / "stat");
  if (!text) return std::nullopt;
  const std::string& stat = *text;
  const auto name_start = stat.find('(');
  const auto name_end = stat.rfind(')');
  if (name_start == std::string::npos || name_end == std::string::npos || name_end < name_start) {
    return std::nullopt;
  }
  // For "42 (a (b) c) S 7" the parentheses found are at 3 and 11, so the name is the 7 characters
  // from 4, "a (b) c", and " S 7" is left for the state and the parent.
  Stat found{stat.substr(name_start + 1, name_end - name_start - 1)};
  std::istringstream rest(stat.substr(name_end + 1));
  if (!(rest >> found.state >> found.parent)) return std::nullopt;
  return found;
}

}  // namespace

std::optional<int> thread_count(pid_t pid) {
  const auto status = read_proc_file(proc(pid) / "status");
  if (!status) return std::nullopt;
  std::istringstream lines(*status);
  for (std::string line; std::getline(lines, line);) {
    // Drops the 8 characters of "Threads:"; stoi skips the blank space before the number.
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return std::nullopt;
}

std::optional<int> open_file_count(pid_t pid) {
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator it(proc(pid) / "fd", error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  // An error partway would leave the count too low, so no count is given at all.
  if (error) return std::nullopt;
  return count;
}

std::vector<pid_t> children_named(pid_t pid, const std::string& name) {
  std::vector<pid_t> children;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    const std::string entry = it->path().filename().string();
    // Entries such as "self" or "meminfo" are no processes, and stoi would throw on them.
    if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t child = std::stoi(entry);
    const auto stat = stat_of(child);
    // A zombie keeps its stat file until its parent reaps it, so the state has to be checked too.
    if (stat && stat->parent == pid && stat->name == name && stat->state != 'Z') {
      children.push_back(child);
    }
  }
  return children;
}

}  // namespace integration
