/*
 * Gives GLib types a stateless deleter each, so that std::unique_ptr can own them and call the
 * matching release function. The deleters need no null check, as unique_ptr does not call them for
 * an empty pointer. GErrorOut stands apart because a C call needs the address of a plain GError*
 * to write to.
 */
#pragma once
// Owning holders for GLib values: each adopts the pointer it is handed and releases it once.

#include <gio/gio.h>

#include <memory>

namespace trellis::glib {

// Drops one reference only; the object lives on while others hold theirs.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GVariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GMainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;

struct GMainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
using GMainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;

struct GDBusNodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};
using GDBusNodeInfoPtr = std::unique_ptr<GDBusNodeInfo, GDBusNodeInfoUnref>;

// Receives a GError from a C call: `GErrorOut error; f(..., error.out());`
class GErrorOut {
 public:
  GErrorOut() = default;
  // A copy would free the same error twice. Deleting it also leaves the class without a move.
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() {
    if (raw_ != nullptr) g_error_free(raw_);
  }
  // Lends the slot without clearing it, and GLib expects it to be null on entry, so a holder that
  // has received an error must not be passed again.
  GError** out() { return &raw_; }
  GError* get() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // The text belongs to the error and goes with this holder.
  const char* message() const { return raw_ != nullptr ? raw_->message : ""; }

 private:
  GError* raw_ = nullptr;
};

}  // namespace trellis::glib
