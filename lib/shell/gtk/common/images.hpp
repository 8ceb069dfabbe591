// RGBA images to and from the forms GTK and the tray protocol take.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/geometry.hpp"

namespace pravela::shell::gtk {

// Any thread. Straight-alpha RGBA; an image without alpha comes out opaque.
Result<RgbaImage> decode_png(std::span<const unsigned char> png);

// An error when the buffer does not hold width * height * 4 bytes, or the image is empty.
Status check_image(const RgbaImage& image);

// A pixbuf holding a copy of the pixels; the image must pass check_image.
GObjectPtr<GdkPixbuf> pixbuf_from_image(const RgbaImage& image);
RgbaImage image_from_pixbuf(GdkPixbuf* pixbuf);

// The StatusNotifierItem pixmap form: ARGB32, each pixel in network byte order (A, R, G, B).
std::vector<std::uint8_t> argb32_big_endian(const RgbaImage& image);

}  // namespace pravela::shell::gtk
