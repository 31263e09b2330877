#include "desktop_notifications.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace trellis::notification {
namespace {

// Runs the body of a GLib callback: an exception must not unwind through C frames.
template <class F>
void guarded(const char* where, F&& body) {
  try {
    body();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "notification: %s failed: %s\n", where, error.what());
    std::abort();
  } catch (...) {
    std::fprintf(stderr, "notification: %s failed\n", where);
    std::abort();
  }
}

// The bus takes UTF-8 only; a string from native callers may not be.
std::string valid_utf8(const std::string& text) {
  glib::GCharPtr valid(g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size())));
  return valid.get();
}

std::string notify_failure(GError* error) {
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
    return "Couldn't show the notification: no notification server is running on this desktop.";
  }
  g_dbus_error_strip_remote_error(error);
  return std::string("Couldn't show the notification: ") + error->message;
}

void forget_weak(gpointer data) {
  delete static_cast<std::weak_ptr<DesktopNotifications>*>(data);
}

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
  return std::shared_ptr<DesktopNotifications>(new DesktopNotifications());
}

DesktopNotifications::~DesktopNotifications() {
  if (connection_ && closed_subscription_ != 0) {
    g_dbus_connection_signal_unsubscribe(connection_.get(), closed_subscription_);
  }
}

void DesktopNotifications::notify(const std::string& app_name, const Content& content,
                                  IdCallback done) {
  when_ready([self = shared_from_this(), app_name, content,
              done = std::move(done)](const Ready& ready) mutable {
    if (ready.connection == nullptr) {
      done(Error{"Couldn't show the notification: the session bus cannot be reached (" +
                 ready.error + ")."});
      return;
    }
    std::uint32_t replaced = 0;
    if (!content.tag.empty()) {
      auto same_tag =
          std::find_if(self->active_.begin(), self->active_.end(),
                       [&](const Sent& sent) { return sent.content.tag == content.tag; });
      if (same_tag != self->active_.end()) replaced = same_tag->id;
    }
    const std::string body = ready.markup ? escape_markup(content.body) : content.body;
    GVariant* parameters =
        g_variant_new("(susss@as@a{sv}i)", valid_utf8(app_name).c_str(), replaced,
                      valid_utf8(content.icon).c_str(), valid_utf8(content.title).c_str(),
                      valid_utf8(body).c_str(), g_variant_new_strv(nullptr, 0),
                      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0), -1);
    auto* call = new NotifyCall{self, replaced, std::move(content), std::move(done)};
    g_dbus_connection_call(ready.connection, kServerName, kServerPath, kServerInterface, "Notify",
                           parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           on_notified, call);
  });
}

void DesktopNotifications::close(std::uint32_t id, DoneCallback done) {
  const bool ours =
      std::any_of(active_.begin(), active_.end(), [id](const Sent& sent) { return sent.id == id; });
  if (!ours || !connection_) {
    done();
    return;
  }
  auto* call = new CloseCall{shared_from_this(), id, std::move(done)};
  g_dbus_connection_call(connection_.get(), kServerName, kServerPath, kServerInterface,
                         "CloseNotification", g_variant_new("(u)", id), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_closed_reply, call);
}

void DesktopNotifications::when_ready(ReadyCallback callback) {
  if (connection_ && capabilities_known_) {
    callback(Ready{connection_.get(), {}, markup_});
    return;
  }
  waiting_.push_back(std::move(callback));
  if (preparing_) return;
  preparing_ = true;
  if (connection_) {
    query_capabilities();
  } else {
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus,
              new std::shared_ptr<DesktopNotifications>(shared_from_this()));
  }
}

void DesktopNotifications::on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<DesktopNotifications>> holder(
      static_cast<std::shared_ptr<DesktopNotifications>*>(data));
  DesktopNotifications& self = **holder;
  guarded("connecting to the session bus", [&] {
    GError* raw = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &raw);
    glib::GErrorPtr error(raw);
    if (connection == nullptr) {
      self.finish_preparing(Ready{nullptr, error ? error->message : "unknown error", false});
      return;
    }
    self.connection_.reset(connection);
    self.closed_subscription_ = g_dbus_connection_signal_subscribe(
        connection, kServerName, kServerInterface, "NotificationClosed", kServerPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_closed_signal,
        new std::weak_ptr<DesktopNotifications>(self.weak_from_this()), forget_weak);
    self.query_capabilities();
  });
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
    GError* raw = nullptr;
    glib::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    glib::GErrorPtr error(raw);
    // Without an answer the body goes as plain text and the question is asked again next time:
    // the server may simply not be running yet.
    if (reply) {
      const gchar** capabilities = nullptr;
      g_variant_get(reply.get(), "(^a&s)", &capabilities);
      self.markup_ = capabilities != nullptr && g_strv_contains(capabilities, "body-markup");
      g_free(capabilities);
      self.capabilities_known_ = true;
    }
    self.finish_preparing(Ready{self.connection_.get(), {}, self.markup_});
  });
}

void DesktopNotifications::finish_preparing(const Ready& ready) {
  preparing_ = false;
  auto waiting = std::exchange(waiting_, {});
  for (auto& callback : waiting) callback(ready);
}

void DesktopNotifications::on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
  guarded("showing a notification", [&] {
    GError* raw = nullptr;
    glib::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    glib::GErrorPtr error(raw);
    if (!reply) {
      call->done(Error{notify_failure(error.get())});
      return;
    }
    guint32 id = 0;
    g_variant_get(reply.get(), "(u)", &id);
    call->self->remember(call->replaced, id, call->content);
    call->done(id);
  });
}

void DesktopNotifications::on_closed_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<CloseCall> call(static_cast<CloseCall*>(data));
  guarded("closing a notification", [&] {
    // A notification that expired meanwhile answers with an error; it is gone either way.
    GError* raw = nullptr;
    glib::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    glib::GErrorPtr error(raw);
    call->self->forget(call->id);
    call->done();
  });
}

void DesktopNotifications::on_closed_signal(GDBusConnection*, const gchar*, const gchar*,
                                            const gchar*, const gchar*, GVariant* parameters,
                                            gpointer data) {
  auto self = static_cast<std::weak_ptr<DesktopNotifications>*>(data)->lock();
  if (!self || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
  guint32 id = 0;
  guint32 reason = 0;
  g_variant_get(parameters, "(uu)", &id, &reason);
  guarded("noting a closed notification", [&] { self->forget(id); });
}

void DesktopNotifications::forget(std::uint32_t id) {
  std::erase_if(active_, [id](const Sent& sent) { return sent.id == id; });
}

void DesktopNotifications::remember(std::uint32_t replaced, std::uint32_t id,
                                    const Content& content) {
  std::erase_if(active_, [&](const Sent& sent) {
    return sent.id == id || (replaced != 0 && sent.id == replaced);
  });
  active_.push_back(Sent{id, content});
}

}  // namespace trellis::notification
