/*
 * Plays the desktop's notification server on the session bus, so that tests can read what a
 * program sent and steer what comes back. The constructor connects, exports the object and takes
 * the well-known name; from then on GDBus hands each call to on_method, which records it and
 * answers, or keeps a Notify waiting. The records have no lock: calls are delivered through the
 * main context that was current for the constructing thread, and that context must run for them to
 * be answered. The bus address must be set in the environment before construction.
 */
#include "stand_in_server.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace notify_test {
namespace {

// GDBus checks incoming calls against this description and turns away unknown methods and wrong
// argument types itself, so on_method can unpack without checking.
constexpr const char* kInterfaceXml = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)";

// Ends the test process, as a test without its server would only fail later and less clearly. A
// null error prints "failed" in place of a message.
[[noreturn]] void die(const char* what, GError* error) {
  std::fprintf(stderr, "stand-in server: %s: %s\n", what, error ? error->message : "failed");
  std::abort();
}

}  // namespace

StandInServer::StandInServer(std::vector<std::string> capabilities)
    : capabilities_(std::move(capabilities)) {
  GError* error = nullptr;
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  // Opens a connection of its own instead of the process's shared one, so drop_off can close it
  // without cutting off the code under test.
  connection_ = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection_ == nullptr) die("connecting", error);

  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, &error);
  if (node == nullptr) die("reading the interface", error);
  static const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {}};
  registration_ =
      g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                        node->interfaces[0], &vtable, this, nullptr, &error);
  // The registration holds its own reference to the interface description.
  g_dbus_node_info_unref(node);
  if (registration_ == 0) die("registering the object", error);

  // The name is requested only after the object is registered, so a client that sees the name
  // finds the object behind it. Flag 4 asks not to be queued, and reply 1 means this connection is
  // now the owner.
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr) die("owning the name", error);
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  if (result != 1) die("owning the name: someone else has it", nullptr);
}

StandInServer::~StandInServer() {
  drop_off();
  for (auto* invocation : held_) g_object_unref(invocation);
  g_object_unref(connection_);
}

// Stays in force for each later Notify, not just the next. The callback runs inside on_method,
// before that returns.
void StandInServer::hold_notify(std::function<void()> on_held) {
  on_held_ = std::move(on_held);
}

// Closing the connection makes the bus release the name. A test may call this early; gone_ turns
// the destructor's second call into a no-op.
void StandInServer::drop_off() {
  if (gone_) return;
  gone_ = true;
  g_dbus_connection_unregister_object(connection_, registration_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
}

void StandInServer::dismiss(std::uint32_t id) {
  // Reason 2 means dismissed by the user.
  closed(id, 2);
}

void StandInServer::closed(std::uint32_t id, std::uint32_t reason) {
  // The null destination broadcasts the signal to all subscribers; the flush sends it out before
  // returning.
  g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications", "NotificationClosed",
                                g_variant_new("(uu)", id, reason), nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

void StandInServer::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar* method, GVariant* parameters,
                              GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<StandInServer*>(data);
  const std::string name = method;
  if (name == "Notify") {
    const gchar *app_name, *icon, *summary, *body;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariant* actions = nullptr;
    GVariant* hints = nullptr;
    // The "&s" strings are borrowed from parameters, while the "@" values are new references that
    // must be released.
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app_name, &replaces, &icon, &summary, &body,
                  &actions, &hints, &timeout);
    g_variant_unref(actions);
    g_variant_unref(hints);
    // A replacement keeps its id: replaces 7 gives 7 again and leaves the counter alone, while 0
    // takes the next number.
    const std::uint32_t id = replaces != 0 ? replaces : self->next_id_++;
    // Recorded before any answer, so a held call appears in the list too.
    self->notified_.push_back({app_name, replaces, icon, summary, body, timeout, id});
    if (self->on_held_) {
      self->held_.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(invocation)));
      self->on_held_();
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (name == "CloseNotification") {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    self->close_requests_.push_back(id);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Reason 3 means closed by a CloseNotification call. The signal goes out after the reply, for
    // any id, even one never handed out.
    self->closed(id, 3);
  } else if (name == "GetCapabilities") {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const auto& capability : self->capabilities_) {
      g_variant_builder_add(&list, "s", capability.c_str());
    }
    // Building the reply consumes the list, so it needs no clearing.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
  } else {
    // Only GetServerInformation is left here.
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(ssss)", "stand-in", "test", "1", "1.2"));
  }
}

}  // namespace notify_test
