#pragma once
// The test process's session bus: a private dbus-daemon (see test_support::PrivateBus) that the
// process's own code reaches through DBUS_SESSION_BUS_ADDRESS.

#include <string>

namespace notify_test {

// Starts the daemon and points DBUS_SESSION_BUS_ADDRESS at it; returns the address. Call it
// before anything in the process touches the session bus.
std::string start_private_bus();

// Ends the daemon: every connection to it closes.
void stop_private_bus();

// Points DBUS_SESSION_BUS_ADDRESS at a socket that does not exist: no bus can be reached.
void point_at_missing_bus();

// Sets DBUS_SESSION_BUS_ADDRESS to "garbage", which is no D-Bus address at all.
void point_at_malformed_bus();

}  // namespace notify_test
