/*
 * Sends notifications over D-Bus and keeps track of those still shown. A call to notify passes
 * through when_ready, which holds its callback back while connect, on_bus, query_capabilities and
 * on_capabilities run in that order; finish_preparing then releases what waited. close uses an
 * open connection and does not make one. Pending bus calls own a shared pointer to the client,
 * freed by the reply handler, so the client outlives them, while the signal handlers hold weak
 * pointers. The members have no lock: the worker thread in connect must not touch them.
 */
#include "desktop_notifications.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>
#include "trellis/fatal.h"
#include "trellis/session_bus.h"

namespace trellis::notification {
namespace {

// Runs the body of a GLib callback: an exception must not unwind through C frames.
template <class F>
void guarded(const std::string& where, F&& body) {
  trellis::guard("notification: " + where + " failed", std::forward<F>(body));
}

// The bus takes UTF-8 only; a string from native callers may not be.
std::string valid_utf8(const std::string& text) {
  // The length is passed explicitly, so a NUL inside the text is replaced like any other invalid
  // byte instead of ending the string early.
  glib::OwnedChars valid(g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size())));
  return valid.get();
}

std::string notify_failure(GError* error) {
  // Both codes mean that nobody owns the server's bus name, which deserves a plainer sentence than
  // the bus's own.
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
    return "Couldn't show the notification: no notification server is running on this desktop.";
  }
  // Removes the "GDBus.Error:<name>: " prefix in place, so it has to run before the message is
  // read.
  g_dbus_error_strip_remote_error(error);
  return std::string("Couldn't show the notification: ") + error->message;
}

// Frees the weak pointer that a signal handler was given, once GLib drops that handler.
void forget_weak(gpointer data) {
  delete static_cast<std::weak_ptr<DesktopNotifications>*>(data);
}

// Travels as the user data of one Notify call. The content is kept because the list entry can be
// made only when the server has answered with an id.
struct NotifyCall {
  std::shared_ptr<DesktopNotifications> self;
  std::uint32_t replaced = 0;
  Content content;
  DesktopNotifications::IdCallback done;
};

struct CloseCall {
  std::shared_ptr<DesktopNotifications> self;
  std::uint32_t id = 0;
  DesktopNotifications::DoneCallback done;
};

}  // namespace

std::shared_ptr<DesktopNotifications> DesktopNotifications::create() {
  // The constructor is private, out of reach of std::make_shared, and shared_from_this needs a
  // shared owner from the start.
  return std::shared_ptr<DesktopNotifications>(new DesktopNotifications());
}

DesktopNotifications::~DesktopNotifications() {
  drop_connection();
}

// Runs from the destructor and when the bus closes the connection; a second call finds no
// connection and returns. The handlers go before the reference they depend on. The capabilities
// must be asked for again on the next connection, but active_ stays, so its entries can still be
// closed later.
void DesktopNotifications::drop_connection() {
  if (!connection_) return;
  if (closed_subscription_ != 0) {
    g_dbus_connection_signal_unsubscribe(connection_.get(), closed_subscription_);
  }
  closed_handler_.disconnect();
  closed_subscription_ = 0;
  capabilities_known_ = false;
  connection_.reset();
}

void DesktopNotifications::notify(const std::string& app_name, const Content& content,
                                  IdCallback done) {
  // The callback may run long after notify returned, so it owns copies. The init-capture of
  // content also drops the const of the parameter, which lets the mutable lambda move it into the
  // call record below.
  when_ready([self = shared_from_this(), app_name, content = content,
              done = std::move(done)](const Ready& ready) mutable {
    if (ready.connection == nullptr) {
      done(Error{"Couldn't show the notification: the session bus cannot be reached (" +
                 ready.error + ")."});
      return;
    }
    // Zero asks the server for a new notification. If one tagged "mail" is active with id 7,
    // another tagged "mail" sends 7 and takes its place.
    std::uint32_t replaced = 0;
    if (!content.tag.empty()) {
      auto same_tag =
          std::find_if(self->active().begin(), self->active().end(),
                       [&](const Sent& sent) { return sent.content.tag == content.tag; });
      if (same_tag != self->active().end()) replaced = same_tag->id;
    }
    // With markup, "a < b" goes out as "a &lt; b". The content itself keeps the unescaped body,
    // and that is what active() later shows.
    const std::string body = ready.markup ? escape_markup(content.body) : content.body;
    // The temporaries of valid_utf8 live to the end of this statement, and g_variant_new copies
    // the strings. The result is a floating reference, which the bus call takes over. The last -1
    // leaves the expiry time to the server.
    GVariant* parameters =
        g_variant_new("(susss@as@a{sv}i)", valid_utf8(app_name).c_str(), replaced,
                      valid_utf8(content.icon).c_str(), valid_utf8(content.title).c_str(),
                      valid_utf8(body).c_str(), g_variant_new_strv(nullptr, 0),
                      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0), -1);
    // Moves content away, so the parameters must be built before this. on_notified takes ownership
    // of the record.
    auto* call = new NotifyCall{self, replaced, std::move(content), std::move(done)};
    g_dbus_connection_call(ready.connection, kServerName, kServerPath, kServerInterface, "Notify",
                           parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           on_notified, call);
  });
}

void DesktopNotifications::close(std::uint32_t id, DoneCallback done) {
  // Here done runs before close returns; otherwise it runs from on_closed_reply.
  if (!active_.contains(id) || !connection_) {
    done();
    return;
  }
  auto* call = new CloseCall{shared_from_this(), id, std::move(done)};
  g_dbus_connection_call(connection_.get(), kServerName, kServerPath, kServerInterface,
                         "CloseNotification", g_variant_new("(u)", id), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_closed_reply, call);
}

void DesktopNotifications::when_ready(ReadyCallback callback) {
  // Runs the callback at once, inside the caller, when nothing is left to prepare.
  if (connection_ && capabilities_known_) {
    callback(Ready{connection_.get(), {}, markup_});
    return;
  }
  waiting_.push_back(std::move(callback));
  // One preparation serves all who wait: three calls at startup give one connection and one
  // capabilities question, and their callbacks then run in the order asked.
  if (preparing_) return;
  preparing_ = true;
  // A connection without known capabilities means that an earlier question went unanswered, so
  // just the question is repeated.
  if (connection_) {
    query_capabilities();
  } else {
    connect();
  }
}

// The session bus is found and connected to on a worker thread, as g_bus_get does, but the
// connection is not the shared one.
void DesktopNotifications::connect() {
  // The heap-allocated shared pointer keeps the client alive until on_bus deletes it. The running
  // task holds its own reference, so this one may go at the end of the function.
  glib::Owned<GTask> task(g_task_new(
      nullptr, nullptr, on_bus, new std::shared_ptr<DesktopNotifications>(shared_from_this())));
  g_task_run_in_thread(task.get(), [](GTask* task, gpointer, gpointer, GCancellable*) {
    const auto address = session_bus_address();
    if (!address) {
      g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "%s",
                              "DBUS_SESSION_BUS_ADDRESS is not a valid D-Bus address");
      return;
    }
    glib::OwnedError error;
    // Being a message bus connection makes GDBus send the Hello call that gives it a unique name;
    // a bus accepts no other message before that.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error.out());
    if (connection == nullptr) {
      g_task_return_error(task, error.release());
    } else {
      // The unref function disposes of the connection if nobody collects the task's result.
      g_task_return_pointer(task, connection, g_object_unref);
    }
  });
}

void DesktopNotifications::on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<DesktopNotifications>> holder(
      static_cast<std::shared_ptr<DesktopNotifications>*>(data));
  DesktopNotifications& self = **holder;
  guarded("connecting to the session bus", [&] {
    glib::OwnedError error;
    auto* connection =
        static_cast<GDBusConnection*>(g_task_propagate_pointer(G_TASK(result), error.out()));
    if (connection == nullptr) {
      // Fails all waiting callbacks and clears preparing_, so the next notify tries to connect
      // anew.
      self.finish_preparing(Ready{nullptr, error ? error->message : "unknown error", false});
      return;
    }
    self.connection_.reset(connection);
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    // A shared pointer here would form a cycle, client to connection to handler to client, and the
    // destructor would not run.
    self.closed_handler_ = glib::SignalConnection(
        connection, g_signal_connect_data(
                        connection, "closed", G_CALLBACK(on_connection_closed),
                        new std::weak_ptr<DesktopNotifications>(self.weak_from_this()),
                        [](gpointer data, GClosure*) { forget_weak(data); }, GConnectFlags{}));
    // Subscribed before any waiting callback can send Notify, so the closing of a notification
    // sent on this connection is not missed.
    self.closed_subscription_ = g_dbus_connection_signal_subscribe(
        connection, kServerName, kServerInterface, "NotificationClosed", kServerPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_closed_signal,
        new std::weak_ptr<DesktopNotifications>(self.weak_from_this()), forget_weak);
    self.query_capabilities();
  });
}

void DesktopNotifications::on_connection_closed(GDBusConnection*, gboolean, GError*,
                                                gpointer data) {
  // The locked pointer keeps the client alive while drop_connection disconnects the very handler
  // that is running.
  auto self = static_cast<std::weak_ptr<DesktopNotifications>*>(data)->lock();
  if (self) guarded("noting the bus connection closed", [&] { self->drop_connection(); });
}

void DesktopNotifications::query_capabilities() {
  g_dbus_connection_call(connection_.get(), kServerName, kServerPath, kServerInterface,
                         "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                         -1, nullptr, on_capabilities,
                         new std::shared_ptr<DesktopNotifications>(shared_from_this()));
}

void DesktopNotifications::on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<DesktopNotifications>> holder(
      static_cast<std::shared_ptr<DesktopNotifications>*>(data));
  DesktopNotifications& self = **holder;
  guarded("reading the notification server's capabilities", [&] {
    glib::OwnedError error;
    // Finishes on the source of the call, not on connection_, which may have been dropped while
    // the question was pending.
    glib::OwnedVariant reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    // Without an answer the body goes as plain text and the question is asked again next time:
    // the server may simply not be running yet.
    if (reply) {
      glib::OwnedMemory<const gchar*> capabilities;  // the strings belong to the reply
      g_variant_get(reply.get(), "(^a&s)", capabilities.out());
      self.markup_ = capabilities && g_strv_contains(capabilities.get(), "body-markup");
      self.capabilities_known_ = true;
    }
    // The connection closed between question and answer. A mere missing answer does not end here:
    // the waiting notifications are still sent and report their own failures.
    if (!self.connection_) {
      self.finish_preparing(Ready{nullptr, "the connection was closed", false});
      return;
    }
    self.finish_preparing(Ready{self.connection_.get(), {}, self.markup_});
  });
}

void DesktopNotifications::finish_preparing(const Ready& ready) {
  // The flag is cleared and the queue emptied before the callbacks run, because a callback may
  // call notify again. It would otherwise grow the vector being walked, or wait for a preparation
  // that has already ended.
  preparing_ = false;
  auto waiting = std::exchange(waiting_, {});
  for (auto& callback : waiting) callback(ready);
}

void DesktopNotifications::on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
  guarded("showing a notification", [&] {
    glib::OwnedError error;
    glib::OwnedVariant reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (!reply) {
      call->done(Error{notify_failure(error.get())});
      return;
    }
    guint32 id = 0;
    g_variant_get(reply.get(), "(u)", &id);
    // The list is updated before done, so a callback that reads active() sees the change.
    call->self->active_.remember(call->replaced, id, call->content);
    call->done(id);
  });
}

void DesktopNotifications::on_closed_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<CloseCall> call(static_cast<CloseCall*>(data));
  guarded("closing a notification", [&] {
    // A notification that expired meanwhile answers with an error; it is gone either way.
    glib::OwnedError error;
    glib::OwnedVariant reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    // The NotificationClosed signal may have removed this id already, so forget can meet an id it
    // does not hold.
    call->self->active_.forget(call->id);
    call->done();
  });
}

void DesktopNotifications::on_closed_signal(GDBusConnection*, const gchar*, const gchar*,
                                            const gchar*, const gchar*, GVariant* parameters,
                                            gpointer data) {
  auto self = static_cast<std::weak_ptr<DesktopNotifications>*>(data)->lock();
  // The arguments come from another process, and g_variant_get needs a value that matches its
  // format string.
  if (!self || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
  guint32 id = 0;
  guint32 reason = 0;
  g_variant_get(parameters, "(uu)", &id, &reason);
  guarded("noting a closed notification", [&] { self->active_.forget(id); });
}

}  // namespace trellis::notification
