/*
 * Runs a dbus-daemon on a configuration written to the scratch folder, learns its address and
 * process id from its output, and ends it with a signal. The process id links start and stop: zero
 * means there is nothing to end.
 */
#include "private_bus.h"

#include <glib.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "harness.h"

namespace notify_test {
namespace {

pid_t daemon_pid = 0;

constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

std::string start_private_bus() {
  const auto folder = scratch() / "bus";
  std::string config = kConfig;
  // The 5 is the length of the @DIR@ placeholder; the daemon then makes its socket inside this
  // folder.
  config.replace(config.find("@DIR@"), 5, folder.string());
  write_file(folder / "bus.conf", config);

  std::string config_arg = "--config-file=" + (folder / "bus.conf").string();
  // With --fork the started process exits while the daemon lives on, so the synchronous spawn
  // below returns. Address and process id both go to descriptor 1 and are read back from there,
  // one a line.
  const char* argv[] = {"dbus-daemon",       config_arg.c_str(), "--fork",
                        "--print-address=1", "--print-pid=1",    nullptr};
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                    nullptr, &out, nullptr, &status, &error) ||
      !g_spawn_check_wait_status(status, nullptr)) {
    std::fprintf(stderr, "cannot start dbus-daemon: %s\n", error ? error->message : "failed");
    std::abort();
  }
  std::istringstream lines(out);
  g_free(out);
  std::string address;
  std::getline(lines, address);
  lines >> daemon_pid;
  if (address.empty() || daemon_pid <= 0) {
    std::fprintf(stderr, "dbus-daemon gave no address\n");
    std::abort();
  }
  // Registered only once there is a process id to end; the aborts above would not run exit
  // handlers anyway.
  std::atexit(stop_private_bus);
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  return address;
}

void point_at_missing_bus() {
  const std::string address = "unix:path=" + (scratch() / "no-bus-here").string();
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

void stop_private_bus() {
  if (daemon_pid > 0) kill(daemon_pid, SIGTERM);
  // Cleared so that the run at exit, after an explicit stop, does not signal an id the system may
  // have given to another process.
  daemon_pid = 0;
}

}  // namespace notify_test
