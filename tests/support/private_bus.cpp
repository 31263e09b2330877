/*
 * Starts a dbus-daemon child from a configuration written on the spot, learns its address through
 * a pipe, and stops it in the destructor. A failure to write the file, start the daemon or get an
 * address aborts the process, so a constructed object has a non-empty address.
 */
#include "test_support/private_bus.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace test_support {
namespace {

// Runs in the child before exec. The setting survives exec, and the kernel sends the signal when
// the thread that spawned the child ends.
void die_with_test(gpointer) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
}

constexpr char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "private bus: %s\n", message.c_str());
  std::abort();
}

}  // namespace

PrivateBus::PrivateBus(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const auto config = folder / "bus.conf";
  if (!(std::ofstream(config) << kConfig)) fail("cannot write " + config.string());
  const std::string config_option = "--config-file=" + config.string();
  // With --nofork the daemon stays the direct child, so pid_ is the process to signal and wait
  // for; --print-address=1 sends the address to the piped standard output.
  gchar* argv[] = {const_cast<gchar*>(DBUS_DAEMON), const_cast<gchar*>(config_option.c_str()),
                   const_cast<gchar*>("--nofork"), const_cast<gchar*>("--print-address=1"),
                   nullptr};
  gint out = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, die_with_test,
                                nullptr, &pid_, nullptr, &out, nullptr, &error)) {
    const std::string why = error->message;
    g_error_free(error);
    fail("cannot start dbus-daemon: " + why);
  }
  // The daemon prints its address as one line once it listens.
  char c = 0;
  while (read(out, &c, 1) == 1 && c != '\n') address_ += c;
  close(out);
  // A daemon that exits before printing gives end of file at once, which leaves the address empty.
  if (address_.empty()) fail("dbus-daemon printed no address");
}

PrivateBus::~PrivateBus() {
  kill(pid_, SIGTERM);
  // Reaps the child, which G_SPAWN_DO_NOT_REAP_CHILD left to this class.
  waitpid(pid_, nullptr, 0);
  g_spawn_close_pid(pid_);
}

}  // namespace test_support
