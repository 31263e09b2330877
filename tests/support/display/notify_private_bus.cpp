#include "notify_private_bus.h"

#include <stdlib.h>

#include <memory>

#include "notify_harness.h"
#include "test_support/private_bus.h"

namespace notify_test {
namespace {

// Released at exit; the daemon also dies with the process however the process ends.
std::unique_ptr<test_support::PrivateBus> bus;

}  // namespace

std::string start_private_bus() {
  static int started = 0;
  bus =
      std::make_unique<test_support::PrivateBus>(scratch() / ("bus-" + std::to_string(++started)));
  // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread reads the environment meanwhile
  setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
  return bus->address();
}

void stop_private_bus() {
  bus.reset();
}

void point_at_missing_bus() {
  const std::string address = "unix:path=" + (scratch() / "no-bus-here").string();
  // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread reads the environment meanwhile
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

void point_at_malformed_bus() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread reads the environment meanwhile
  setenv("DBUS_SESSION_BUS_ADDRESS", "garbage", 1);
}

}  // namespace notify_test
