#pragma once
// Where the session bus is: the usual D-Bus lookup without its autolaunch step, so a
// start without a session bus never spawns one.

#include <sys/types.h>

#include <string>

namespace trellis::detail {

// DBUS_SESSION_BUS_ADDRESS when set and not empty, else the socket "bus" in XDG_RUNTIME_DIR (when
// set and not empty), else in /run/user/<uid>, as a unix:path= address. Null pointers are unset
// variables.
std::string session_bus_address(const char* bus_address_variable, const char* runtime_dir_variable,
                                uid_t uid);

// The same, reading the process's environment.
std::string session_bus_address_from_environment();

}  // namespace trellis::detail
