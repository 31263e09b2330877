#pragma once
// One running instance of the program per D-Bus session bus (desktop session).
//
// The first start owns the bus name "<app identifier>.SingleInstance" and serves the interface
// "org.SingleInstance.DBus" at the object path made from that name (see object_path_for). A later
// start calls its method "ExecuteCallback" with its own command line (argv, program first) and
// working folder (cwd), then exits with status 0. Without a reachable session bus every start runs
// on its own.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trellis {

inline constexpr std::string_view kSingleInstanceInterface = "org.SingleInstance.DBus";
inline constexpr std::string_view kSingleInstanceMethod = "ExecuteCallback";

// "<app identifier>.SingleInstance".
std::string bus_name_for(std::string_view app_identifier);
// '/' followed by the bus name with each '.' turned into '/' and every byte that an object path
// cannot hold (anything but A-Z, a-z, 0-9 and '_') into '_':
// io.quenlodar.desktop -> /io/quenlodar/desktop/SingleInstance.
std::string object_path_for(std::string_view app_identifier);

// Called on the facility's own thread, never on the main thread, once for each later start.
// Strings that were not valid UTF-8 in the later process arrive with U+FFFD in their place.
using SecondStartCallback = std::function<void(std::vector<std::string> argv, std::string cwd)>;

class SingleInstance {
 public:
  // Claims the single instance of app_identifier on the session bus:
  // - no other instance: returns the primary instance, which serves later starts on a thread of
  //   its own until release();
  // - another instance owns the name: hands this process's command line (/proc/self/cmdline) and
  //   working folder to it and ends the process with exit(0); this call does not return; when the
  //   running instance does not answer within 25 seconds, prints one line saying so and ends the
  //   process with exit(1);
  // - no session bus, or it cannot be reached, or DBUS_SESSION_BUS_ADDRESS is not a valid D-Bus
  //   address (which session_bus_address reports in one line): returns a non-primary instance and
  //   this start runs alone.
  // The session bus is the one session_bus_address (trellis/session_bus.h) names.
  static std::unique_ptr<SingleInstance> claim(std::string_view app_identifier,
                                               SecondStartCallback callback);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool is_primary() const;

  // Gives up the bus name after serving the calls that reached this instance before, and stops
  // the facility's thread. The wrapper calls it when the program's event loop has ended; it runs
  // at destruction too. Idempotent. Must not be called from the callback.
  void release();

  struct Service;

 private:
  explicit SingleInstance(std::unique_ptr<Service> service);
  std::unique_ptr<Service> service_;
};

}  // namespace trellis
