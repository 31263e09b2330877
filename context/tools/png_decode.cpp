/*
 * Decodes a PNG held in memory to 8-bit RGBA, or returns none and puts the reason in `error`.
 * decode_png walks the chunks up to IEND, verifying checksums and collecting the header, palette,
 * transparency and compressed data. Only then does it inflate the joined data, undo the row
 * filters in place and convert the pixels. Buffer sizes and sample layout all follow from the
 * header, which must therefore come first. Interlaced images and unknown critical chunks are
 * refused.
 */
#include "png_decode.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG numbers are big-endian: the bytes 0, 0, 1, 0 give 256.
std::uint32_t read_u32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

struct Header {
  std::uint32_t width = 0, height = 0;
  unsigned bit_depth = 0, color_type = 0, interlace = 0;
};

unsigned channels_of(unsigned color_type) {
  switch (color_type) {
    case 0:
      return 1;  // grey
    case 2:
      return 3;  // RGB
    case 3:
      return 1;  // palette index
    case 4:
      return 2;  // grey + alpha
    case 6:
      return 4;  // RGBA
    default:
      return 0;
  }
}

// An unknown colour type has no valid depth, so this check also keeps decode_png from going on
// with zero channels.
bool valid_depth(unsigned color_type, unsigned depth) {
  switch (color_type) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// `out` must already have the expected size. Success needs the stream to end with the buffer
// exactly full, so image data that is too short or too long fails.
bool inflate_exact(const std::vector<std::uint8_t>& compressed, std::vector<std::uint8_t>& out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = out.data();
  // The largest image the header check admits, 16384 by 16384 in 16-bit RGBA, needs 16384 * 131073
  // = 2147500032 bytes, which still fits an unsigned 32-bit count.
  stream.avail_out = static_cast<uInt>(out.size());
  int status = inflate(&stream, Z_FINISH);
  bool complete = status == Z_STREAM_END && stream.avail_out == 0;
  inflateEnd(&stream);
  return complete;
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For a = 10, b = 20, c =
// 15 the estimate is 15 and the distances are 5, 5 and 0, so c is chosen.
std::uint8_t paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = p > a ? p - a : a - p;
  int pb = p > b ? p - b : b - p;
  int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// Reverses the per-row filters in place; `raw` holds a filter byte before each row.
bool unfilter(std::vector<std::uint8_t>& raw, std::size_t rows, std::size_t stride,
              std::size_t bpp) {
  // Stands in for the row above the first one, which the filters take as zeros.
  std::vector<std::uint8_t> zero(stride, 0);
  const std::uint8_t* prior = zero.data();
  for (std::size_t y = 0; y < rows; ++y) {
    std::uint8_t* row = raw.data() + y * (stride + 1);
    std::uint8_t filter = row[0];
    std::uint8_t* cur = row + 1;
    for (std::size_t x = 0; x < stride; ++x) {
      // a is the same byte one pixel to the left, b the one above, c the one above a; left of the
      // row they count as 0. All three must already be restored, so rows and bytes are handled in
      // ascending order.
      int a = x >= bpp ? cur[x - bpp] : 0;
      int b = prior[x];
      int c = x >= bpp ? prior[x - bpp] : 0;
      int add = 0;
      switch (filter) {
        case 0:
          add = 0;
          break;
        case 1:
          add = a;
          break;
        case 2:
          add = b;
          break;
        case 3:
          // The sum needs more than a byte: 200 and 100 average to 150, while a sum cut to 8 bits
          // would give 22.
          add = (a + b) / 2;
          break;
        case 4:
          add = paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The cast wraps modulo 256, as the filters require: 250 + 10 becomes 4.
      cur[x] = static_cast<std::uint8_t>(cur[x] + add);
    }
    prior = cur;
  }
  return true;
}

// The sample at index `i` of a row of packed samples of `depth` bits.
unsigned sample(const std::uint8_t* row, std::size_t i, unsigned depth) {
  switch (depth) {
    case 16:
      return (unsigned{row[2 * i]} << 8) | row[2 * i + 1];
    case 8:
      return row[i];
    default: {
      // Packed samples start at a byte's high bits. At depth 2, sample 5 begins at bit 10, so it
      // is in byte 1, shifted right by 8 - 2 - 2 = 4 and masked with 3.
      std::size_t bit = i * depth;
      unsigned shift = 8 - depth - static_cast<unsigned>(bit % 8);
      return (row[bit / 8] >> shift) & ((1u << depth) - 1);
    }
  }
}

std::uint8_t to_8bit(unsigned value, unsigned depth) {
  if (depth == 16) return static_cast<std::uint8_t>(value >> 8);
  // Scales so that the largest sample becomes 255: at depth 2, the values 1 and 3 give 85 and 255.
  // At depth 8 the value is unchanged.
  return static_cast<std::uint8_t>(value * 255 / ((1u << depth) - 1));
}

}  // namespace

std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> file, std::string& error) {
  if (file.size() < kSignature.size() ||
      std::memcmp(file.data(), kSignature.data(), kSignature.size()) != 0) {
    error = "not a PNG file";
    return std::nullopt;
  }
  Header header;
  bool have_header = false, have_end = false;
  std::vector<std::uint8_t> palette, palette_alpha, idat;
  std::optional<std::array<unsigned, 3>> color_key;

  std::size_t pos = kSignature.size();
  while (!have_end) {
    // Length, type and checksum take four bytes each, so 12 is the smallest chunk. `pos` never
    // passes the end, and testing the length by subtraction keeps a huge one from overflowing.
    if (file.size() - pos < 12) {
      error = "truncated chunk";
      return std::nullopt;
    }
    std::uint32_t length = read_u32(&file[pos]);
    if (length > file.size() - pos - 12) {
      error = "truncated chunk";
      return std::nullopt;
    }
    std::string_view type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
    const std::uint8_t* data = &file[pos + 8];
    std::uint32_t stored_crc = read_u32(data + length);
    // The checksum covers the type and the data but not the length field, hence length + 4.
    if (crc32(0, &file[pos + 4], length + 4) != stored_crc) {
      error = "bad checksum in chunk " + std::string(type);
      return std::nullopt;
    }
    pos += 12 + std::size_t{length};

    if (type == "IHDR") {
      if (length != 13) {
        error = "bad IHDR";
        return std::nullopt;
      }
      header = {read_u32(data), read_u32(data + 4), data[8], data[9], data[12]};
      if (header.width == 0 || header.height == 0 || header.width > 16384 ||
          header.height > 16384 || !valid_depth(header.color_type, header.bit_depth) ||
          data[10] != 0 || data[11] != 0) {
        error = "unsupported IHDR";
        return std::nullopt;
      }
      if (header.interlace != 0) {
        error = "interlaced images are not supported";
        return std::nullopt;
      }
      have_header = true;
    } else if (!have_header) {
      error = "IHDR is not the first chunk";
      return std::nullopt;
    } else if (type == "PLTE") {
      if (length % 3 != 0 || length == 0 || length > 256 * 3) {
        error = "bad PLTE";
        return std::nullopt;
      }
      palette.assign(data, data + length);
    } else if (type == "tRNS") {
      // For palette images this is a list of alpha values by index; for grey and RGB it is one
      // colour, in unscaled samples, that counts as transparent. Other combinations are passed
      // over without an error.
      if (header.color_type == 3) {
        palette_alpha.assign(data, data + length);
      } else if (header.color_type == 0 && length == 2) {
        unsigned grey = (unsigned{data[0]} << 8) | data[1];
        color_key = std::array<unsigned, 3>{grey, grey, grey};
      } else if (header.color_type == 2 && length == 6) {
        color_key = std::array<unsigned, 3>{(unsigned{data[0]} << 8) | data[1],
                                            (unsigned{data[2]} << 8) | data[3],
                                            (unsigned{data[4]} << 8) | data[5]};
      }
    } else if (type == "IDAT") {
      // The chunks are pieces of one zlib stream, cut at arbitrary places, so they are joined
      // before inflating.
      idat.insert(idat.end(), data, data + length);
    } else if (type == "IEND") {
      have_end = true;
    } else if ((type[0] & 0x20) == 0) {
      // An upper-case first letter marks a chunk the image cannot be read without; lower-case ones
      // are optional and skipped.
      error = "unknown critical chunk " + std::string(type);
      return std::nullopt;
    }
  }
  if (!have_header || idat.empty()) {
    error = "no image data";
    return std::nullopt;
  }
  if (header.color_type == 3 && palette.empty()) {
    error = "palette image without PLTE";
    return std::nullopt;
  }

  unsigned channels = channels_of(header.color_type);
  std::size_t bits_per_pixel = std::size_t{channels} * header.bit_depth;
  // Rounded up to whole bytes: ten 1-bit pixels take (10 + 7) / 8 = 2.
  std::size_t stride = (header.width * bits_per_pixel + 7) / 8;
  // The filters look back one whole pixel, but at least one byte when several pixels share it.
  std::size_t bpp = bits_per_pixel < 8 ? 1 : bits_per_pixel / 8;
  std::vector<std::uint8_t> raw(header.height * (stride + 1));
  if (!inflate_exact(idat, raw)) {
    error = "image data does not inflate to the image's size";
    return std::nullopt;
  }
  if (!unfilter(raw, header.height, stride, bpp)) {
    error = "unknown row filter";
    return std::nullopt;
  }

  RgbaImage image{header.width, header.height, {}};
  image.rgba.resize(std::size_t{header.width} * header.height * 4);
  std::uint8_t* out = image.rgba.data();
  for (std::size_t y = 0; y < header.height; ++y) {
    const std::uint8_t* row = raw.data() + y * (stride + 1) + 1;
    for (std::size_t x = 0; x < header.width; ++x, out += 4) {
      unsigned depth = header.bit_depth;
      std::array<unsigned, 4> s{};
      for (unsigned c = 0; c < channels; ++c) s[c] = sample(row, x * channels + c, depth);
      switch (header.color_type) {
        case 0:
        case 4:
          out[0] = out[1] = out[2] = to_8bit(s[0], depth);
          out[3] = header.color_type == 4 ? to_8bit(s[1], depth) : 255;
          // Compared before scaling, since two 16-bit greys that differ only in the low byte look
          // the same at 8 bits.
          if (color_key && s[0] == (*color_key)[0]) out[3] = 0;
          break;
        case 2:
        case 6:
          for (int c = 0; c < 3; ++c) out[c] = to_8bit(s[c], depth);
          out[3] = header.color_type == 6 ? to_8bit(s[3], depth) : 255;
          if (color_key && s[0] == (*color_key)[0] && s[1] == (*color_key)[1] &&
              s[2] == (*color_key)[2]) {
            out[3] = 0;
          }
          break;
        case 3: {
          // The palette length is a multiple of 3, so testing an entry's first byte is enough:
          // with 12 bytes, index 3 passes and index 4 is refused.
          if (std::size_t{s[0]} * 3 >= palette.size()) {
            error = "palette index out of range";
            return std::nullopt;
          }
          std::memcpy(out, &palette[s[0] * 3], 3);
          // The alpha list may be shorter than the palette; entries beyond its end are opaque.
          out[3] = s[0] < palette_alpha.size() ? palette_alpha[s[0]] : 255;
          break;
        }
      }
    }
  }
  return image;
}
