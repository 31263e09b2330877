/*
 * Runs a dbus-daemon for a test and learns its address from the daemon's standard output. The
 * constructor writes the configuration, spawns the daemon and blocks until the address line ends,
 * so a constructed object has a bus that listens. The destructor ends the daemon and reaps it.
 */
#include "private_bus.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "g_holders.h"
#include "sandbox.h"

namespace integration {
namespace {

// Runs in the child before exec and stays in force after it, so the kernel kills the daemon even
// when the test dies without running the destructor.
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

}  // namespace

PrivateBus::PrivateBus(const std::filesystem::path& folder) {
  const auto config = folder / "bus.conf";
  write_file(config, kConfig);
  const std::string config_option = "--config-file=" + config.string();
  gchar* argv[] = {const_cast<gchar*>(DBUS_DAEMON), const_cast<gchar*>(config_option.c_str()),
                   const_cast<gchar*>("--nofork"), const_cast<gchar*>("--print-address=1"),
                   nullptr};
  gint out = -1;
  GError* raw = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, die_with_test,
                                nullptr, &pid_, nullptr, &out, nullptr, &raw)) {
    const GErrorPtr error(raw);
    std::fprintf(stderr, "cannot start dbus-daemon: %s\n", message_of(error).c_str());
    std::abort();
  }
  // The daemon prints its address as one line once it listens.
  char c = 0;
  while (read(out, &c, 1) == 1 && c != '\n') address_ += c;
  close(out);
  // A daemon that exits before printing gives end of file, which ends the loop above with nothing
  // read.
  if (address_.empty()) {
    std::fprintf(stderr, "dbus-daemon printed no address\n");
    std::abort();
  }
}

PrivateBus::~PrivateBus() {
  kill(pid_, SIGTERM);
  // The spawn flag leaves reaping to this class; without the wait the daemon would stay a zombie.
  waitpid(pid_, nullptr, 0);
  g_spawn_close_pid(pid_);
}

}  // namespace integration
