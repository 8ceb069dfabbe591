// A small PNG reader for the fake: 8-bit grey, grey+alpha, RGB and RGBA, not interlaced (the
// forms of the program's own images). Anything else is refused with a clear error.
#include <array>
#include <cstring>

#include <zlib.h>

#include "internal.hpp"

namespace pravela::shell::fake {
namespace {

// Turns PNG bytes in memory into RGBA pixels, with zlib doing the decompression. decode_png_rgba
// walks the chunks, taking size and colour form from the header and joining the compressed data.
// It inflates that into rows of one filter byte plus samples, has unfilter restore them in place,
// and then widens each pixel to four bytes. A failed check ends the decode with an error instead
// of a partial image.
constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t read_u32(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// Samples per pixel, which at 8 bits each is also the bytes per pixel; 0 marks a colour type the
// decoder refuses, such as palette images.
int channels_of(unsigned char colour_type) {
  switch (colour_type) {
    case 0:
      return 1;
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 0;
  }
}

// Picks the neighbour closest to a + b - c; ties go to a, then b, as the PNG format requires. For
// a = 10, b = 20, c = 15 the distances are 5, 5 and 0, so c is returned.
unsigned char paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a);
  int pb = std::abs(p - b);
  int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<unsigned char>(a);
  return static_cast<unsigned char>(pb <= pc ? b : c);
}

// Undoes the per-row filters in place; false for an unknown filter type.
bool unfilter(std::vector<unsigned char>& data, std::size_t rows, std::size_t stride, int bpp) {
  std::vector<unsigned char> previous(stride, 0);
  for (std::size_t y = 0; y < rows; ++y) {
    unsigned char filter = data[y * (stride + 1)];
    unsigned char* row = &data[y * (stride + 1) + 1];
    for (std::size_t x = 0; x < stride; ++x) {
      // The same channel one pixel to the left, already restored because the row is rewritten left
      // to right; the first pixel uses 0.
      int left = x >= static_cast<std::size_t>(bpp) ? row[x - bpp] : 0;
      int up = previous[x];
      int corner = x >= static_cast<std::size_t>(bpp) ? previous[x - bpp] : 0;
      int add = 0;
      switch (filter) {
        case 0:
          add = 0;
          break;
        case 1:
          add = left;
          break;
        case 2:
          add = up;
          break;
        case 3:
          add = (left + up) / 2;
          break;
        case 4:
          add = paeth(left, up, corner);
          break;
        default:
          return false;
      }
      // The sum wraps modulo 256: 200 + 100 is stored as 44.
      row[x] = static_cast<unsigned char>(row[x] + add);
    }
    std::memcpy(previous.data(), row, stride);
  }
  return true;
}

}  // namespace

Result<RgbaImage> decode_png_rgba(std::span<const unsigned char> png) {
  if (png.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
    return fail("not a PNG image");
  }
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;
  std::vector<unsigned char> compressed;
  std::size_t at = 8;
  bool ended = false;
  while (!ended) {
    // Length, type and checksum take 12 bytes besides the body. Checking for them first keeps the
    // next subtraction from wrapping below zero.
    if (png.size() - at < 12) return fail("truncated PNG image");
    std::uint32_t length = read_u32(&png[at]);
    if (png.size() - at - 12 < length) return fail("truncated PNG image");
    std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const unsigned char* body = &png[at + 8];
    if (type == "IHDR") {
      if (length != 13) return fail("bad PNG header");
      width = read_u32(body);
      height = read_u32(body + 4);
      channels = channels_of(body[9]);
      if (body[8] != 8 || channels == 0 || body[12] != 0) {
        return fail("unsupported PNG form (only 8-bit, not interlaced, without palette)");
      }
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks.
      compressed.insert(compressed.end(), body, body + length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  // Also catches a file without IHDR, whose size is still 0. The upper limit keeps the buffers
  // near 1 GiB at most.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) {
    return fail("bad PNG image size");
  }
  std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
  std::vector<unsigned char> raw((stride + 1) * height);
  uLongf raw_size = raw.size();
  // Too much data makes uncompress fail; too little shows as a smaller raw_size.
  if (uncompress(raw.data(), &raw_size, compressed.data(), compressed.size()) != Z_OK ||
      raw_size != raw.size()) {
    return fail("corrupt PNG image data");
  }
  if (!unfilter(raw, height, stride, channels)) return fail("corrupt PNG image data");

  RgbaImage image{.rgba = {}, .width = width, .height = height};
  image.rgba.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = &raw[y * (stride + 1) + 1];
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = row + std::size_t{x} * static_cast<std::size_t>(channels);
      bool grey = channels <= 2;
      unsigned char alpha = channels == 4 ? p[3] : channels == 2 ? p[1] : 255;
      image.rgba.insert(image.rgba.end(), {p[0], grey ? p[0] : p[1], grey ? p[0] : p[2], alpha});
    }
  }
  return image;
}

}  // namespace pravela::shell::fake
