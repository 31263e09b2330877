/*
 * Works out the session bus address from values passed in, with a thin wrapper that reads them
 * from the environment.
 */
#include "bus_address.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>

#include "trellis/glib_holders.h"

namespace trellis::detail {

std::string session_bus_address(const char* bus_address_variable, const char* runtime_dir_variable,
                                uid_t uid) {
  if (bus_address_variable != nullptr && *bus_address_variable != '\0') {
    // Returned as it stands, without a check of its syntax.
    return bus_address_variable;
  }
  std::string socket = runtime_dir_variable != nullptr && *runtime_dir_variable != '\0'
                           ? std::string(runtime_dir_variable)
                           : "/run/user/" + std::to_string(uid);
  socket += "/bus";
  // A folder name may hold characters that have a meaning in D-Bus addresses, such as ',' or ';'.
  // With neither variable set, uid 1000 gives unix:path=/run/user/1000/bus.
  glib::OwnedChars escaped(g_dbus_address_escape_value(socket.c_str()));
  return std::string("unix:path=") + escaped.get();
}

std::string session_bus_address_from_environment() {
  return session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                             std::getenv("XDG_RUNTIME_DIR"), getuid());
}

}  // namespace trellis::detail
