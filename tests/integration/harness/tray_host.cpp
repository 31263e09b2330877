/*
 * Plays the desktop's side of the tray on a test bus: it serves the StatusNotifierWatcher object,
 * remembers the items that register, and reads and clicks their menus over D-Bus. Incoming calls
 * are handled on the loop's thread and add to items_, which the test's thread copies under mutex_.
 * Items are told apart by the process that owns their bus name. From an item the path leads
 * through menu_path() to its menu object, then through layout() and entries() to labels and ids,
 * which menu_labels() and click() use.
 */
#include "tray_host.h"

#include <cstdio>
#include <cstdlib>

#include "g_holders.h"
#include "test_support/wait.h"

namespace integration {

using test_support::eventually;
namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
// GDBus checks calls and property reads against this description before they reach the handlers,
// so these can rely on the argument types and on the property names.
constexpr char kWatcherXml[] = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";
constexpr int kDbusCallTimeoutMs = 10000;

// For failures of the test's own setup, where going on makes no sense. Lookups on an item return
// an empty result instead, since its program may have ended.
[[noreturn]] void give_up(const char* what, const GErrorPtr& error) {
  std::fprintf(stderr, "tray host: %s: %s\n", what, message_of(error).c_str());
  std::abort();
}

// The labelled entries of a dbusmenu layout node (ia{sv}av) and its children, depth first.
void collect_entries(GVariant* node, std::vector<std::pair<int, std::string>>& entries) {
  gint32 id = 0;
  GVariant* properties = nullptr;
  GVariant* children = nullptr;
  g_variant_get(node, "(i@a{sv}@av)", &id, &properties, &children);
  // The '@' formats hand over new references, which these holders release on return.
  const GVariantPtr own_properties(properties), own_children(children);
  const char* text = nullptr;
  if (g_variant_lookup(properties, "label", "&s", &text)) entries.emplace_back(id, text);
  // The children are an array of variants, so each one is unwrapped before it can be read as a
  // node.
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    const GVariantPtr boxed(g_variant_get_child_value(children, i));
    const GVariantPtr child(g_variant_get_variant(boxed.get()));
    collect_entries(child.get(), entries);
  }
}

}  // namespace

TrayHost::TrayHost(const std::string& bus_address) {
  // Handlers are called in the context that is the thread default at registration, so the object
  // is registered on the loop's thread and answers while the test's thread waits.
  loop_.run([&] {
    GError* raw = nullptr;
    // The message bus flag makes GDBus send the Hello call that a bus demands before any other.
    connection_ = g_dbus_connection_new_for_address_sync(
        bus_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw);
    if (connection_ == nullptr) give_up("cannot connect to the bus", GErrorPtr(raw));

    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, &raw);
    if (node == nullptr) give_up("bad interface description", GErrorPtr(raw));
    static const GDBusInterfaceVTable vtable = {on_method_call, on_get_property, nullptr, {}};
    registration_ = g_dbus_connection_register_object(
        connection_, kWatcherPath, node->interfaces[0], &vtable, this, nullptr, &raw);
    // The registration holds its own reference to the interface description, so the parsed tree
    // can go.
    g_dbus_node_info_unref(node);
    if (registration_ == 0) give_up("cannot serve the watcher", GErrorPtr(raw));
  });
  // The name is claimed last, so a program that sees it appear can already call the object behind
  // it.
  rejoin();
}

// For bus methods that reply with one unsigned number, as both name calls do. The call takes over
// the floating `parameters`, so callers do not free them.
void TrayHost::call_bus(const char* method, GVariant* parameters, const char* failure) const {
  GError* raw = nullptr;
  const GVariantPtr reply(
      g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE("(u)"),
                                  G_DBUS_CALL_FLAGS_NONE, kDbusCallTimeoutMs, nullptr, &raw));
  if (!reply) give_up(failure, GErrorPtr(raw));
}

// Gives up the name only: the connection, the served object and the remembered items stay, so to
// programs the watcher seems gone until rejoin().
void TrayHost::leave() {
  call_bus("ReleaseName", g_variant_new("(s)", kWatcherName), "cannot give up the watcher's name");
}

void TrayHost::rejoin() {
  call_bus("RequestName", g_variant_new("(su)", kWatcherName, 4u /* do not queue */),
           "cannot own the watcher's name");
}

TrayHost::~TrayHost() {
  // Runs on the loop's thread, where the handlers run too, so none of them is in the middle of its
  // work here. Once the connection closes, the bus drops the watcher's name if it is still held.
  loop_.run([&] {
    g_dbus_connection_unregister_object(connection_, registration_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  });
}

// Runs on the loop's thread. A host registration needs no record and only gets the empty reply at
// the end, which every call must receive or its caller would wait until its timeout.
void TrayHost::on_method_call(GDBusConnection* connection, const char* sender, const char*,
                              const char*, const char* method, GVariant* parameters,
                              GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<TrayHost*>(data);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const char* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    // Items name either their object path (the bus name is the caller's) or a bus name.
    TrayItem item =
        service[0] == '/' ? TrayItem{sender, service} : TrayItem{service, "/StatusNotifierItem"};
    {
      std::lock_guard lock(self->mutex_);
      // Repeated registrations are all kept, in order: registrations() counts them and
      // wait_for_item() takes the newest.
      self->items_.push_back(item);
    }
    const std::string announced = item.bus_name + item.object_path;
    g_dbus_connection_emit_signal(connection, nullptr, kWatcherPath, kWatcherName,
                                  "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", announced.c_str()), nullptr);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* TrayHost::on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                    const char* property, GError**, gpointer data) {
  auto* self = static_cast<TrayHost*>(data);
  if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) {
    return g_variant_new_boolean(TRUE);
  }
  if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  // The two properties above have returned, so what remains is the list of registered items.
  // Giving the builder its type up front makes an empty list valid as well.
  GVariantBuilder names;
  g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
  std::lock_guard lock(self->mutex_);
  for (const auto& item : self->items_) {
    g_variant_builder_add(&names, "s", (item.bus_name + item.object_path).c_str());
  }
  return g_variant_builder_end(&names);
}

// Polls until an item of the process `owner` is known or the limit passes, and then returns
// nullopt.
std::optional<TrayItem> TrayHost::wait_for_item(std::chrono::milliseconds limit,
                                                pid_t owner) const {
  std::optional<TrayItem> item;
  eventually(
      [&] {
        // Works on a copy because process_of() makes a blocking bus call; holding the mutex
        // meanwhile would stall the handlers on the loop's thread.
        std::vector<TrayItem> items;
        {
          std::lock_guard lock(mutex_);
          items = items_;
        }
        // Newest first, so a program that registered again is found by its latest item. A name
        // without an owner gives nullopt, which never equals a pid.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
          if (process_of(it->bus_name) == owner) {
            item = *it;
            break;
          }
        }
        return item.has_value();
      },
      limit);
  return item;
}

// Counts only items whose bus name still has an owner, because the bus can no longer tell the
// process of a closed connection.
std::size_t TrayHost::registrations(pid_t owner) const {
  std::vector<TrayItem> items;
  {
    std::lock_guard lock(mutex_);
    items = items_;
  }
  std::size_t count = 0;
  for (const auto& item : items) count += process_of(item.bus_name) == owner ? 1 : 0;
  return count;
}

// Asks the bus daemon, which knows the process behind each connection, so this works for unique
// names like ":1.5" and for well-known ones.
std::optional<pid_t> TrayHost::process_of(const std::string& bus_name) const {
  GError* raw = nullptr;
  const GVariantPtr reply(g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID", g_variant_new("(s)", bus_name.c_str()), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, kDbusCallTimeoutMs, nullptr, &raw));
  const GErrorPtr error(raw);  // the name has no owner any more: its run has ended
  if (!reply) return std::nullopt;
  guint32 pid = 0;
  g_variant_get(reply.get(), "(u)", &pid);
  return static_cast<pid_t>(pid);
}

std::optional<std::string> TrayHost::menu_path(const TrayItem& item) const {
  GError* raw = nullptr;
  const GVariantPtr reply(g_dbus_connection_call_sync(
      connection_, item.bus_name.c_str(), item.object_path.c_str(),
      "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kDbusCallTimeoutMs, nullptr, &raw));
  const GErrorPtr error(raw);
  if (!reply) return std::nullopt;
  GVariant* value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  const GVariantPtr own(value);
  // A value of another type, even a plain string, counts as having no menu.
  if (!g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) return std::nullopt;
  return std::string(g_variant_get_string(value, nullptr));
}

// Asks for everything below the root: parent id 0, depth -1 for no limit, and an empty list of
// names for all properties. The caller owns the reply, which is null when the call failed.
GVariant* TrayHost::layout(const TrayItem& item, const std::string& menu) const {
  const char* no_properties[] = {nullptr};
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, item.bus_name.c_str(), menu.c_str(), "com.canonical.dbusmenu", "GetLayout",
      g_variant_new("(ii^as)", 0, -1, no_properties), G_VARIANT_TYPE("(u(ia{sv}av))"),
      G_DBUS_CALL_FLAGS_NONE, kDbusCallTimeoutMs, nullptr, &raw);
  const GErrorPtr error(raw);
  return reply;
}

std::vector<std::pair<int, std::string>> TrayHost::entries(const TrayItem& item,
                                                           const std::string& menu) const {
  std::vector<std::pair<int, std::string>> entries;
  const GVariantPtr reply(layout(item, menu));
  if (!reply) return entries;
  // Child 0 of the reply is the layout's revision; child 1 is the root node.
  const GVariantPtr root(g_variant_get_child_value(reply.get(), 1));
  collect_entries(root.get(), entries);
  return entries;
}

std::vector<std::string> TrayHost::menu_labels(const TrayItem& item) const {
  std::vector<std::string> labels;
  const auto menu = menu_path(item);
  if (!menu) return labels;
  for (auto& [id, text] : entries(item, *menu)) labels.push_back(std::move(text));
  return labels;
}

// Reads the menu afresh, since ids may change between layouts, and sends the event to the first
// entry whose label is exactly equal. False means that the menu or the label was not found, or
// that the call failed.
bool TrayHost::click(const TrayItem& item, const std::string& label) const {
  const auto menu = menu_path(item);
  if (!menu) return false;
  std::optional<int> id;
  for (const auto& [entry, text] : entries(item, *menu)) {
    if (text == label) {
      id = entry;
      break;
    }
  }
  if (!id) return false;
  GError* raw = nullptr;
  const GVariantPtr done(g_dbus_connection_call_sync(
      connection_, item.bus_name.c_str(), menu->c_str(), "com.canonical.dbusmenu", "Event",
      g_variant_new("(isvu)", *id, "clicked", g_variant_new_int32(0), 0u), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kDbusCallTimeoutMs, nullptr, &raw));
  const GErrorPtr error(raw);
  // A reply shows that the program accepted the event, not that the work behind the entry is
  // finished, so a test must still wait for the effect.
  return done != nullptr;
}

}  // namespace integration
