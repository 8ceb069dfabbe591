/*
 * Turns PNG data and pixbufs into RgbaImage buffers and back, and reorders pixels for the tray. An
 * RgbaImage holds its rows back to back at width * 4 bytes, while a pixbuf may pad each row to its
 * own stride, so the copies in both directions go row by row. Failures come back as an error, or
 * as an empty pointer when a pixbuf cannot be allocated.
 */
#include "common/images.hpp"

#include <cstring>
#include <string>

namespace pravela::shell::gtk {

Status check_image(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0) return fail("the image is empty");
  // Widened to 64 bits before multiplying: in 32 bits a 65536 by 65536 image would wrap to 0 bytes
  // and match an empty buffer.
  std::uint64_t expected = std::uint64_t{image.width} * image.height * 4;
  if (image.rgba.size() != expected) {
    return fail("the image holds " + std::to_string(image.rgba.size()) + " bytes instead of " +
                std::to_string(expected));
  }
  return {};
}

Result<RgbaImage> decode_png(std::span<const unsigned char> png) {
  if (png.empty()) return fail("the PNG data is empty");
  GErrorPtr error;
  GObjectPtr<GdkPixbufLoader> loader =
      adopt_object(gdk_pixbuf_loader_new_with_type("png", error.out()));
  if (!loader) return fail(error.message());
  bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), error.out());
  // The loader must be closed even after a failed write, or it complains when finalized.
  GErrorPtr close_error;
  bool closed = gdk_pixbuf_loader_close(loader.get(), close_error.out());
  // Truncated data can pass the write and fail only at the close, so both results are checked, the
  // earlier failure first.
  if (!written) return fail(error.message());
  if (!closed) return fail(close_error.message());
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (pixbuf == nullptr) return fail("the PNG data holds no image");
  return image_from_pixbuf(pixbuf);
}

RgbaImage image_from_pixbuf(GdkPixbuf* pixbuf) {
  // Only 8-bit RGB(A) pixbufs exist in gdk-pixbuf; anything else is converted by adding alpha.
  GObjectPtr<GdkPixbuf> with_alpha = adopt_object(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(with_alpha.get()));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(with_alpha.get()));
  const int stride = gdk_pixbuf_get_rowstride(with_alpha.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(with_alpha.get());
  const std::size_t row_bytes = std::size_t{image.width} * 4;
  image.rgba.resize(row_bytes * image.height);
  for (std::uint32_t row = 0; row < image.height; ++row) {
    // Only the row's own bytes are copied: a pixbuf's last row may end without padding, so a full
    // stride could read past it.
    std::memcpy(image.rgba.data() + row * row_bytes, pixels + std::size_t(row) * stride, row_bytes);
  }
  return image;
}

GObjectPtr<GdkPixbuf> pixbuf_from_image(const RgbaImage& image) {
  GObjectPtr<GdkPixbuf> pixbuf = adopt_object(gdk_pixbuf_new(
      GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width), static_cast<int>(image.height)));
  if (!pixbuf) return pixbuf;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const std::size_t row_bytes = std::size_t{image.width} * 4;
  for (std::uint32_t row = 0; row < image.height; ++row) {
    std::memcpy(pixels + std::size_t(row) * stride, image.rgba.data() + row * row_bytes, row_bytes);
  }
  return pixbuf;
}

// A pixel stored as 10 20 30 40 comes out as 40 10 20 30. Trailing bytes that do not make up a
// whole pixel stay zero.
std::vector<std::uint8_t> argb32_big_endian(const RgbaImage& image) {
  std::vector<std::uint8_t> argb(image.rgba.size());
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    argb[i] = image.rgba[i + 3];
    argb[i + 1] = image.rgba[i];
    argb[i + 2] = image.rgba[i + 1];
    argb[i + 3] = image.rgba[i + 2];
  }
  return argb;
}

}  // namespace pravela::shell::gtk
