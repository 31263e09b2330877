#pragma once
// Owning holders for the GLib values of the notification client: each adopts what it is handed
// and releases it once.

#include <gio/gio.h>

#include <memory>

namespace trellis::notification {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct CharsFree {
  void operator()(gchar* text) const { g_free(text); }
};
using CharsPtr = std::unique_ptr<gchar, CharsFree>;

}  // namespace trellis::notification
