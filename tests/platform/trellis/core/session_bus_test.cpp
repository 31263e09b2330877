// Where the session bus is, and the one line that says why the program runs without it.

#include "trellis/session_bus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace trellis {
namespace {

TEST(SessionBus, AddressFromTheEnvironmentWithoutAutolaunch) {
  using detail::session_bus_address;
  struct Case {
    const char* address;
    const char* runtime_dir;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"unix:path=/tmp/x", "/run/user/7", "unix:path=/tmp/x"},
      {"unix:path=/nowhere/bus", nullptr, "unix:path=/nowhere/bus"},  // unreachable, not malformed
      {nullptr, "/run/user/7", "unix:path=/run/user/7/bus"},
      {"", "/run/user/7", "unix:path=/run/user/7/bus"},
      {nullptr, nullptr, "unix:path=/run/user/1000/bus"},
      {nullptr, "", "unix:path=/run/user/1000/bus"},
      // Bytes that address syntax reserves are escaped.
      {nullptr, "/tmp/a b,c=d;e", "unix:path=/tmp/a%20b%2Cc%3Dd%3Be/bus"},
      // Malformed: no bus, and the runtime folder's socket is not tried in its place.
      {"garbage", "/run/user/7", std::nullopt},
      {"unix:nopath=/x", nullptr, std::nullopt},
      {"tcp:host=a,port=x", nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address != nullptr ? c.address : "(unset)");
    EXPECT_EQ(session_bus_address(c.address, c.runtime_dir, 1000), c.expected);
  }
}

TEST(SessionBus, TheMalformedAddressLineIsOneLine) {
  EXPECT_EQ(detail::malformed_bus_address_line("prog", "gar\nbage\""),
            "prog: DBUS_SESSION_BUS_ADDRESS \"gar\\nbage\\\"\" is not a valid D-Bus address; "
            "running without the session bus (no single instance, tray icon or notifications)");
}

}  // namespace
}  // namespace trellis
