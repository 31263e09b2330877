#pragma once
// The GLib holders the harness adopts pointers with.

#include <string>

#include "trellis/glib_holders.h"

namespace integration {

using GCharPtr = trellis::glib::OwnedChars;
using GErrorPtr = trellis::glib::OwnedError;
template <class T>
using GObjectPtr = trellis::glib::Owned<T>;
using GVariantPtr = trellis::glib::OwnedVariant;

inline std::string message_of(const GErrorPtr& error) {
  return error ? error->message : "unknown error";
}

}  // namespace integration
