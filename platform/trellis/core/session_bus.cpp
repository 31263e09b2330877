/*
 * Finds the address of the D-Bus session bus without connecting to it. A set address variable
 * decides alone; otherwise the address is the "bus" socket in the runtime directory, whose
 * existence is not checked. A malformed variable gives no address and one line on stderr for the
 * whole process.
 */
#include "trellis/session_bus.h"

#include <errno.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "trellis/glib_holders.h"

namespace trellis {
namespace detail {

std::optional<std::string> session_bus_address(const char* bus_address_variable,
                                               const char* runtime_dir_variable, uid_t uid) {
  if (bus_address_variable != nullptr && *bus_address_variable != '\0') {
    // A bad value does not fall through to the default socket: the result is empty, which here
    // means just this case.
    if (!g_dbus_is_supported_address(bus_address_variable, nullptr)) return std::nullopt;
    return bus_address_variable;
  }
  // Without a runtime directory, user 1000 gets "unix:path=/run/user/1000/bus".
  std::string socket = runtime_dir_variable != nullptr && *runtime_dir_variable != '\0'
                           ? std::string(runtime_dir_variable)
                           : "/run/user/" + std::to_string(uid);
  socket += "/bus";
  // Characters with a meaning in D-Bus addresses, such as a comma, must be escaped within the
  // path.
  glib::OwnedChars escaped(g_dbus_address_escape_value(socket.c_str()));
  return std::string("unix:path=") + escaped.get();
}

std::string malformed_bus_address_line(std::string_view program, std::string_view address) {
  // The value may hold anything, a line feed included; the message stays one line.
  const std::string value(address);
  glib::OwnedChars escaped(g_strescape(value.c_str(), nullptr));
  return std::string(program) + ": DBUS_SESSION_BUS_ADDRESS \"" + escaped.get() +
         "\" is not a valid D-Bus address; running without the session bus (no single instance, "
         "tray icon or notifications)";
}

}  // namespace detail

std::optional<std::string> session_bus_address() {
  const char* variable = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  auto address = detail::session_bus_address(variable, std::getenv("XDG_RUNTIME_DIR"), getuid());
  if (!address) {
    static std::once_flag said;
    // `variable` is not null here: an address is missing only when the variable was set, non-empty
    // and refused.
    std::call_once(said, [variable] {
      std::fprintf(
          stderr, "%s\n",
          detail::malformed_bus_address_line(program_invocation_short_name, variable).c_str());
    });
  }
  return address;
}

}  // namespace trellis
