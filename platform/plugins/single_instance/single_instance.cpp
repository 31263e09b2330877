#include "trellis/plugins/single_instance.h"

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>

#include "command_line.h"
#include "trellis/fatal.h"
#include "trellis/glib_holders.h"
#include "trellis/session_bus.h"

namespace trellis {
namespace {

constexpr const char* kIntrospection =
    "<node>"
    "  <interface name='org.SingleInstance.DBus'>"
    "    <method name='ExecuteCallback'>"
    "      <arg name='argv' type='as' direction='in'/>"
    "      <arg name='cwd' type='s' direction='in'/>"
    "    </method>"
    "  </interface>"
    "</node>";

// Replies of org.freedesktop.DBus.RequestName, and its flag that refuses the wait queue.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;

enum class NameRequest { Owned, Taken, Failed };

NameRequest request_name(GDBusConnection* connection, const std::string& name) {
  glib::OwnedError error;
  glib::OwnedVariant reply(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
  if (!reply) return NameRequest::Failed;
  guint32 result = 0;
  g_variant_get(reply.get(), "(u)", &result);
  return result == kPrimaryOwner || result == kAlreadyOwner ? NameRequest::Owned
                                                            : NameRequest::Taken;
}

// How long a later start waits for the running instance to take its command line. Past it, the
// running instance is taken for stuck: running alone would open a second window, so the start ends.
constexpr int kHandOverTimeoutMs = 25000;

enum class HandOver { Delivered, OwnerGone, Failed, TimedOut };

// The owner can vanish between our RequestName and this call (it quit, crashed or released the
// name): then the bus knows no owner, or the owner left without replying, or it had already taken
// its object down.
bool owner_went_away(const GError* error) {
  if (error->domain != G_DBUS_ERROR) return false;
  switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_UNKNOWN_OBJECT:
    case G_DBUS_ERROR_UNKNOWN_METHOD:
      return true;
    default:
      return false;
  }
}

HandOver hand_over(GDBusConnection* connection, const std::string& name, const std::string& path) {
  const std::vector<std::string> argv = detail::own_command_line();
  const std::string cwd = detail::current_folder();
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("as"));
  for (const auto& argument : argv) g_variant_builder_add(&arguments, "s", argument.c_str());

  glib::OwnedError error;
  // The running instance answers once its callback has taken the arguments.
  glib::OwnedVariant reply(g_dbus_connection_call_sync(
      connection, name.c_str(), path.c_str(), kSingleInstanceInterface.data(),
      kSingleInstanceMethod.data(), g_variant_new("(ass)", &arguments, cwd.c_str()), nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kHandOverTimeoutMs, nullptr, error.out()));
  if (reply) return HandOver::Delivered;
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return HandOver::TimedOut;
  return owner_went_away(error.get()) ? HandOver::OwnerGone : HandOver::Failed;
}

}  // namespace

// The bus connection, the object it serves and the thread whose main context runs the calls.
struct SingleInstance::Service {
  std::string name;
  std::string path;
  SecondStartCallback callback;
  glib::Owned<GDBusConnection> connection;
  glib::OwnedMainContext context;
  glib::OwnedMainLoop loop;
  guint registration = 0;
  std::thread thread;
  bool primary = false;

  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer user_data) noexcept {
    // The interface info given at registration has already checked the method and its signature.
    auto* service = static_cast<Service*>(user_data);
    glib::OwnedMemory<const gchar*> raw_argv;  // the strings belong to the parameters
    const gchar* cwd = nullptr;
    g_variant_get(parameters, "(^a&s&s)", raw_argv.out(), &cwd);
    std::vector<std::string> argv;
    for (const gchar** it = raw_argv.get(); it != nullptr && *it != nullptr; ++it) {
      argv.emplace_back(*it);
    }
    trellis::guard("single instance: the second-start callback failed",
                   [&] { service->callback(std::move(argv), cwd); });
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // Registers the object with calls dispatched to this service's own main context.
  void register_object() {
    glib::OwnedError error;
    glib::OwnedNodeInfo node(g_dbus_node_info_new_for_xml(kIntrospection, error.out()));
    if (!node)
      trellis::fatal(std::string("single instance: bad interface description: ") + error.message());
    static const GDBusInterfaceVTable vtable = {&on_method_call, nullptr, nullptr, {}};
    g_main_context_push_thread_default(context.get());
    registration = g_dbus_connection_register_object(
        connection.get(), path.c_str(), node->interfaces[0], &vtable, this, nullptr, error.out());
    g_main_context_pop_thread_default(context.get());
    if (registration == 0)
      trellis::fatal("single instance: cannot serve " + path + ": " + error.message());
  }

  void start_thread() {
    loop.reset(g_main_loop_new(context.get(), FALSE));
    thread = std::thread([this] {
      g_main_context_push_thread_default(context.get());
      g_main_loop_run(loop.get());
      g_main_context_pop_thread_default(context.get());
    });
  }

  // Serves the calls already queued, then ends the thread's loop.
  void stop_thread() {
    if (!thread.joinable()) return;
    glib::OwnedSource source(g_idle_source_new());
    g_source_set_priority(source.get(), G_PRIORITY_LOW);
    g_source_set_callback(
        source.get(),
        [](gpointer data) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(data));
          return G_SOURCE_REMOVE;
        },
        loop.get(), nullptr);
    g_source_attach(source.get(), context.get());
    thread.join();
  }

  void shut_down() {
    if (!connection) return;
    if (primary) {
      glib::OwnedError error;
      glib::OwnedVariant reply(g_dbus_connection_call_sync(
          connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "ReleaseName", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
      primary = false;
    }
    // Every call that the bus routed here before ReleaseName was answered has been queued on the
    // context by now; the low-priority quit lets them run first.
    stop_thread();
    if (registration != 0) {
      g_dbus_connection_unregister_object(connection.get(), registration);
      registration = 0;
    }
    // Whatever GDBus queued meanwhile (error replies for late calls, its own clean-up) runs here.
    while (g_main_context_iteration(context.get(), FALSE)) {
    }
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    connection.reset();
  }
};

std::string bus_name_for(std::string_view app_identifier) {
  return std::string(app_identifier) + ".SingleInstance";
}

std::string object_path_for(std::string_view app_identifier) {
  std::string path = "/";
  for (const char c : bus_name_for(app_identifier)) {
    if (c == '.') {
      path += '/';
    } else if (g_ascii_isalnum(c) || c == '_') {
      path += c;
    } else {
      path += '_';
    }
  }
  return path;
}

std::unique_ptr<SingleInstance> SingleInstance::claim(std::string_view app_identifier,
                                                      SecondStartCallback callback) {
  auto service = std::make_unique<Service>();
  service->name = bus_name_for(app_identifier);
  service->path = object_path_for(app_identifier);
  service->callback = std::move(callback);
  if (!g_dbus_is_name(service->name.c_str()) || g_dbus_is_unique_name(service->name.c_str())) {
    trellis::fatal("single instance: \"" + service->name + "\" is not a valid D-Bus name");
  }

  // A malformed address counts as no bus: this start runs alone.
  const auto address = session_bus_address();
  if (!address) return std::unique_ptr<SingleInstance>(new SingleInstance(nullptr));
  {
    glib::OwnedError error;
    service->connection.reset(g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error.out()));
  }
  // No reachable session bus: nothing guards this start.
  if (!service->connection) return std::unique_ptr<SingleInstance>(new SingleInstance(nullptr));

  service->context.reset(g_main_context_new());
  service->register_object();

  // Two rounds at most: a running instance that goes away during the hand-over leaves the name
  // free for one more try.
  for (int round = 0; round < 2; ++round) {
    const NameRequest request = request_name(service->connection.get(), service->name);
    if (request == NameRequest::Owned) {
      service->primary = true;
      service->start_thread();
      return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(service)));
    }
    if (request == NameRequest::Failed) break;
    const HandOver result = hand_over(service->connection.get(), service->name, service->path);
    if (result == HandOver::Delivered) {
      service->shut_down();
      service.reset();
      // NOLINTNEXTLINE(concurrency-mt-unsafe): a second start ends here, on its main thread
      std::exit(0);
    }
    if (result == HandOver::TimedOut) {
      service->shut_down();
      std::fprintf(stderr,
                   "single instance: the running instance (%s) did not answer within %d seconds\n",
                   service->name.c_str(), kHandOverTimeoutMs / 1000);
      // NOLINTNEXTLINE(concurrency-mt-unsafe): a second start ends here, on its main thread
      std::exit(1);
    }
    if (result == HandOver::Failed) break;
  }
  // The bus refused the name or the running instance refused the call: run alone.
  service->shut_down();
  return std::unique_ptr<SingleInstance>(new SingleInstance(nullptr));
}

SingleInstance::SingleInstance(std::unique_ptr<Service> service) : service_(std::move(service)) {}

SingleInstance::~SingleInstance() {
  release();
}

bool SingleInstance::is_primary() const {
  return service_ && service_->primary;
}

void SingleInstance::release() {
  if (!service_) return;
  service_->shut_down();
  service_.reset();
}

}  // namespace trellis
