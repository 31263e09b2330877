// Preloaded into the program (LD_PRELOAD): the first session-bus lookup that the indicator library
// makes for itself answers a second late. The library also watches the StatusNotifierWatcher's
// name, through a lookup of its own, and when the watcher turns up before its own lookup has
// answered it asks for the watcher on a connection it does not have yet. On a loaded machine the
// two lookups finish in either order; here the bad order comes every time, for the first item only.

#include <dlfcn.h>
#include <gio/gio.h>

#include <atomic>
#include <cstring>

#include "trellis/glib_holders.h"

namespace {

constexpr guint kDelayMs = 1000;

using BusGet = void (*)(GBusType, GCancellable*, GAsyncReadyCallback, gpointer);

struct Held {
  GAsyncReadyCallback callback;
  gpointer data;
  trellis::glib::Shared<GObject> source;
  trellis::glib::Shared<GAsyncResult> result;
};

bool from_indicator_library(GAsyncReadyCallback callback) {
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(callback), &info) != 0 && info.dli_fname != nullptr &&
         std::strstr(info.dli_fname, "appindicator") != nullptr;
}

void answer_late(GObject* source, GAsyncResult* result, gpointer data) {
  auto* held = static_cast<Held*>(data);
  held->source = trellis::glib::Shared<GObject>::share(source);
  held->result = trellis::glib::Shared<GAsyncResult>::share(result);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kDelayMs,
      [](gpointer data) -> gboolean {
        auto* held = static_cast<Held*>(data);
        held->callback(held->source.get(), held->result.get(), held->data);
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<Held*>(data); });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void g_bus_get(GBusType type,
                                                                 GCancellable* cancellable,
                                                                 GAsyncReadyCallback callback,
                                                                 gpointer data) {
  static const auto real = reinterpret_cast<BusGet>(dlsym(RTLD_NEXT, "g_bus_get"));
  static std::atomic<bool> delayed = false;
  if (from_indicator_library(callback) && !delayed.exchange(true)) {
    real(type, cancellable, answer_late, new Held{callback, data, {}, {}});
    return;
  }
  real(type, cancellable, callback, data);
}
