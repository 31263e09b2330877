#pragma once
// The GLib holders the harness adopts pointers with.

#include <string>

#include "trellis/glib_ptr.h"

namespace integration {

using trellis::glib::GCharPtr;
using trellis::glib::GErrorPtr;
using trellis::glib::GObjectPtr;
using trellis::glib::GVariantPtr;

inline std::string message_of(const GErrorPtr& error) {
  return error ? error->message : "unknown error";
}

}  // namespace integration
