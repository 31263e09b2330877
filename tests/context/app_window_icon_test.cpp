/*
 * Compares the embedded window icon byte for byte with its PNG file, using GdkPixbuf as an
 * independent decoder.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/embedded_config.h"
#include "trellis/glib_holders.h"

namespace {

// GdkPixbuf's reading of the file as 8-bit RGBA rows without padding.
std::vector<std::uint8_t> reference_rgba(const std::string& path, int& width, int& height) {
  trellis::glib::OwnedError error;
  trellis::glib::Owned<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), error.out()));
  // The failure is recorded without stopping the test; width and height keep the caller's zeros,
  // so its size assertions stop it.
  if (!pixbuf) {
    ADD_FAILURE() << path << ": " << (error ? error->message : "no pixbuf");
    return {};
  }
  width = gdk_pixbuf_get_width(pixbuf.get());
  height = gdk_pixbuf_get_height(pixbuf.get());
  int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows start stride bytes apart and may end in padding, so the stride and not width times
      // channels finds the row.
      const guint8* p = pixels + std::ptrdiff_t{y} * stride + std::ptrdiff_t{x} * channels;
      // A file without alpha is filled up as fully opaque.
      rgba.insert(rgba.end(), {p[0], p[1], p[2], channels == 4 ? p[3] : guint8{255}});
    }
  }
  return rgba;
}

TEST(AppWindowIcon, HoldsThePixelsOfTheIconFile) {
  int width = 0, height = 0;
  auto expected = reference_rgba(QD_SOURCE_DIR "/icons/32x32.png", width, height);
  // Equal bytes alone would not tell 32x32 from 64x16.
  ASSERT_EQ(width, 32);
  ASSERT_EQ(height, 32);
  const auto& icon = quenlodar::context::APP_WINDOW_ICON;
  EXPECT_EQ(std::vector<std::uint8_t>(icon.rgba.begin(), icon.rgba.end()), expected);
}

}  // namespace
