#pragma once
// RAII holders for GLib and GObject pointers. `Owned` adopts the one reference it is handed and
// drops it on destruction; `Shared` adds a reference for each copy. Spelling the holder at the call
// site says whether a pointer was owned (`Owned`, `Shared::adopt`) or borrowed (`Shared::share`).
// Values that are not GObjects name their release function: `Owned<GBytes, g_bytes_unref>`, or
// one of the aliases below.

#include <gio/gio.h>

#include <cstddef>
#include <utility>

namespace trellis::glib {

namespace detail {
template <class T>
void object_unref(T* p) {
  g_object_unref(p);
}
template <class T>
T* object_ref(T* p) {
  return static_cast<T*>(g_object_ref(p));
}
template <class T>
void g_free_as(T* p) {
  g_free(p);
}
}  // namespace detail

template <class T, void (*Unref)(T*) = detail::object_unref<T>>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T* adopted) : ptr_(adopted) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(std::exchange(other.ptr_, nullptr));
    return *this;
  }
  ~Owned() { reset(); }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T* release() { return std::exchange(ptr_, nullptr); }
  void reset(T* adopted = nullptr) {
    if (T* old = std::exchange(ptr_, adopted)) Unref(old);
  }
  // Drops what it holds and lends its slot to a C out-parameter: `f(..., error.out())`.
  T** out() {
    reset();
    return &ptr_;
  }
  explicit operator bool() const { return ptr_ != nullptr; }
  friend bool operator==(const Owned& holder, std::nullptr_t) { return holder.ptr_ == nullptr; }

 private:
  T* ptr_ = nullptr;
};

template <class T, T* (*Ref)(T*) = detail::object_ref<T>,
          void (*Unref)(T*) = detail::object_unref<T>>
class Shared {
 public:
  Shared() = default;
  static Shared adopt(T* owned) { return Shared(owned); }
  static Shared share(T* borrowed) { return Shared(borrowed ? Ref(borrowed) : nullptr); }

  Shared(const Shared& other) : ptr_(other.ptr_ ? Ref(other.ptr_) : nullptr) {}
  Shared& operator=(const Shared& other) {
    if (this != &other) reset(other.ptr_ ? Ref(other.ptr_) : nullptr);
    return *this;
  }
  Shared(Shared&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  Shared& operator=(Shared&& other) noexcept {
    if (this != &other) reset(std::exchange(other.ptr_, nullptr));
    return *this;
  }
  ~Shared() { reset(); }

  T* get() const { return ptr_; }
  void reset(T* adopted = nullptr) {
    if (T* old = std::exchange(ptr_, adopted)) Unref(old);
  }
  explicit operator bool() const { return ptr_ != nullptr; }
  friend bool operator==(const Shared& holder, std::nullptr_t) { return holder.ptr_ == nullptr; }

 private:
  explicit Shared(T* owned) : ptr_(owned) {}
  T* ptr_ = nullptr;
};

// g_malloc'ed memory: a string or buffer, or an array whose items it does not own.
template <class T>
using OwnedMemory = Owned<T, detail::g_free_as<T>>;
using OwnedChars = OwnedMemory<char>;
// A NULL-terminated array of g_malloc'ed strings, each freed with it.
using OwnedStrv = Owned<char*, g_strfreev>;

using OwnedBytes = Owned<GBytes, g_bytes_unref>;
using OwnedVariant = Owned<GVariant, g_variant_unref>;
using OwnedSource = Owned<GSource, g_source_unref>;
using OwnedMainContext = Owned<GMainContext, g_main_context_unref>;
using OwnedMainLoop = Owned<GMainLoop, g_main_loop_unref>;
using OwnedNodeInfo = Owned<GDBusNodeInfo, g_dbus_node_info_unref>;
using OwnedKeyFile = Owned<GKeyFile, g_key_file_free>;

// A GError, also as the receiver of a C call's error: `OwnedError error; f(..., error.out());`
class OwnedError : public Owned<GError, g_error_free> {
 public:
  using Owned::Owned;
  const char* message() const { return get() != nullptr ? get()->message : ""; }
};

// A signal connection that is disconnected when the holder goes. It keeps the instance alive, so
// disconnecting is always safe.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id)
      : instance_(Shared<GObject>::share(G_OBJECT(instance))), id_(id) {}
  SignalConnection(SignalConnection&& other) noexcept
      : instance_(std::move(other.instance_)), id_(std::exchange(other.id_, 0)) {}
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      instance_ = std::move(other.instance_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    if (instance_ && id_ != 0 && g_signal_handler_is_connected(instance_.get(), id_)) {
      g_signal_handler_disconnect(instance_.get(), id_);
    }
    id_ = 0;
    instance_.reset();
  }

 private:
  Shared<GObject> instance_;
  gulong id_ = 0;
};

}  // namespace trellis::glib
