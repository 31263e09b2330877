/*
 * Turns raw RGBA pixels into a GdkPixbuf and makes it GTK's default window icon; an icon that
 * fails the size check leaves the current default in place.
 */
#include "window_icon.h"

#include <gtk/gtk.h>

namespace trellis::gtk {

glib::Owned<GdkPixbuf> pixbuf_from_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                        std::uint32_t height) {
  // With sides capped at 16384, the row stride width * 4 is at most 65536 and fits an int.
  if (width == 0 || height == 0 || width > 1 << 14 || height > 1 << 14 ||
      rgba.size() != std::size_t{width} * height * 4) {
    return {};
  }
  // The pixbuf takes its own reference to these bytes, so they outlive this holder.
  glib::OwnedBytes bytes(g_bytes_new(rgba.data(), rgba.size()));
  glib::Owned<GdkPixbuf> pixbuf(
      gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                static_cast<int>(height), static_cast<int>(width * 4)));
  return pixbuf;
}

void set_default_window_icon(const Icon& icon) {
  if (auto pixbuf = pixbuf_from_rgba(icon.rgba, icon.width, icon.height)) {
    gtk_window_set_default_icon(pixbuf.get());
  }
}

}  // namespace trellis::gtk
