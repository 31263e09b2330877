#pragma once
// A session bus of the test's own: a dbus-daemon with no service files (so nothing is started on
// demand) that ends with the test process.

#include <string>

namespace notify_test {

// Starts the daemon and points DBUS_SESSION_BUS_ADDRESS at it; returns the address. Call it
// before anything in the process touches the session bus.
std::string start_private_bus();

// Points DBUS_SESSION_BUS_ADDRESS at a socket that does not exist: no bus can be reached.
void point_at_missing_bus();

// Ends the daemon, if one was started; runs at exit too.
void stop_private_bus();

}  // namespace notify_test
