#pragma once
// One run of the program under test: started with its own arguments and environment, its output
// kept in files, waited for with a limit, and killed if it still runs when the test ends.

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace integration {

struct Ended {
  bool exited = false;  // else ended by a signal
  int code = 0;         // the exit status, or the signal's number
};

class Program {
 public:
  // `arguments` come after the program's path; output goes to files named after `name` in `folder`.
  Program(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
          const std::filesystem::path& folder, const std::string& name);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  GPid pid() const { return pid_; }
  bool running();
  // The end of the process, or nullopt when it still runs after the limit.
  std::optional<Ended> wait(std::chrono::milliseconds limit);
  std::string error_output() const;

 private:
  GPid pid_ = 0;
  std::optional<Ended> ended_;
  std::filesystem::path error_file_;
};

}  // namespace integration
