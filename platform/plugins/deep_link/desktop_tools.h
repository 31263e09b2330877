#pragma once
// The desktop tools that a scheme registration runs (update-desktop-database, xdg-mime). They run
// in the background, one after another in the order asked, so that a registration does not wait
// for them; a child watch on the default main context reaps each one and starts the next.

#include <glib.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "trellis/glib_holders.h"
#include "trellis/result.h"

namespace trellis::deep_link {

class DesktopTools : public std::enable_shared_from_this<DesktopTools> {
 public:
  static std::shared_ptr<DesktopTools> create();

  DesktopTools(const DesktopTools&) = delete;
  DesktopTools& operator=(const DesktopTools&) = delete;

  // Runs a tool (argv[0], looked up on the search path now) without a shell, its output dropped,
  // once the runs asked for before have ended. A tool that is not on the search path, or that
  // cannot be started when nothing runs before it, is the error, and nothing is run. How a run
  // ends is not reported.
  Status run(std::vector<std::string> argv);

  // Waits for the run in progress to end and runs the ones not yet started, each to its end.
  void wait();

 private:
  DesktopTools() = default;

  // Starts the first queued run that can be started; the error of the last one that could not.
  Status start_next_locked();
  static void on_child_exited(GPid pid, gint status, gpointer data) noexcept;

  std::mutex mutex_;
  std::deque<std::vector<std::string>> queue_;  // guarded by mutex_
  GPid running_ = 0;                            // guarded by mutex_
  glib::OwnedSource watch_;                     // guarded by mutex_
};

}  // namespace trellis::deep_link
