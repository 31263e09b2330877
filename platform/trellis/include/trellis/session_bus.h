#pragma once
// Where the session bus is, for every part of the runtime that talks to it (single instance,
// notifications, the tray icon, the launcher badge): the usual D-Bus lookup without its autolaunch
// step, so a start without a session bus never spawns one.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace trellis {

// DBUS_SESSION_BUS_ADDRESS when set and not empty, else the socket "bus" in XDG_RUNTIME_DIR (when
// set and not empty), else in /run/user/<uid>, as a unix:path= address. None when
// DBUS_SESSION_BUS_ADDRESS is set to something that is not a D-Bus address: the program then runs
// as it does without a reachable bus, and nothing tries the bus. The first lookup that finds the
// address malformed says so in one line on standard error. Safe on any thread.
std::optional<std::string> session_bus_address();

namespace detail {

// The lookup over the given values; null pointers are unset variables.
std::optional<std::string> session_bus_address(const char* bus_address_variable,
                                               const char* runtime_dir_variable, uid_t uid);

// The line (without its line feed) that explains running without the bus, for the program named
// `program` and the malformed address; control characters in it are escaped.
std::string malformed_bus_address_line(std::string_view program, std::string_view address);

}  // namespace detail
}  // namespace trellis
