#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "trellis/context.h"
#include "trellis/glib_holders.h"

namespace trellis::gtk {

// A pixbuf over a copy of the RGBA pixels; empty when the sizes do not fit the pixels.
glib::Owned<GdkPixbuf> pixbuf_from_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                        std::uint32_t height);

// Makes the icon the default of every window.
void set_default_window_icon(const Icon& icon);

}  // namespace trellis::gtk
