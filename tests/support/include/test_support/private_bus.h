#pragma once
// A D-Bus session bus of the test's own: a dbus-daemon child that ends with the test, however the
// test ends. It starts no services on demand, so nothing outside the test (an accessibility bus,
// a notification daemon) joins it.

#include <glib.h>

#include <filesystem>
#include <string>

namespace test_support {

class PrivateBus {
 public:
  // The bus's configuration file is written into the folder, which is made if missing.
  explicit PrivateBus(const std::filesystem::path& folder);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  GPid pid_ = 0;
  std::string address_;
};

}  // namespace test_support
