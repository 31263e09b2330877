#pragma once
// A small PNG reader for the build: non-interlaced images of every colour type and bit depth,
// turned into 8-bit RGBA.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// None on a malformed or unsupported file; `error` then says why.
std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> file, std::string& error);
