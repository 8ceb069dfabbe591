#include "web/overlay_icon.hpp"

#include <algorithm>

#include "common/images.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr int kSmallIcon = 32;

GObjectPtr<GdkPixbuf> transparent(int size) {
  auto pixbuf = adopt_object(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size));
  gdk_pixbuf_fill(pixbuf.get(), 0);
  return pixbuf;
}

GObjectPtr<GdkPixbuf> scaled(GdkPixbuf* source, int size) {
  if (gdk_pixbuf_get_width(source) == size && gdk_pixbuf_get_height(source) == size) {
    return adopt_object(gdk_pixbuf_copy(source));
  }
  return adopt_object(gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_BILINEAR));
}

// The overlay covers the bottom-right quarter of the icon, drawn over it with its own alpha.
void composite_overlay(GdkPixbuf* icon, GdkPixbuf* overlay) {
  int size = gdk_pixbuf_get_width(icon);
  int quarter = size / 2;
  double sx = static_cast<double>(quarter) / gdk_pixbuf_get_width(overlay);
  double sy = static_cast<double>(quarter) / gdk_pixbuf_get_height(overlay);
  GdkInterpType interp = sx == 1.0 && sy == 1.0 ? GDK_INTERP_NEAREST : GDK_INTERP_BILINEAR;
  gdk_pixbuf_composite(overlay, icon, size - quarter, size - quarter, quarter, quarter,
                       size - quarter, size - quarter, sx, sy, interp, 255);
}

// Null when the image's data does not match its size.
GObjectPtr<GdkPixbuf> checked_pixbuf(const std::optional<RgbaImage>& image) {
  if (!image || !check_image(*image)) return {};
  return pixbuf_from_image(*image);
}

}  // namespace

std::vector<GObjectPtr<GdkPixbuf>> window_icons(const std::optional<RgbaImage>& base,
                                                const std::optional<RgbaImage>& overlay) {
  GObjectPtr<GdkPixbuf> base_pixbuf = checked_pixbuf(base);
  GObjectPtr<GdkPixbuf> overlay_pixbuf = checked_pixbuf(overlay);
  std::vector<GObjectPtr<GdkPixbuf>> icons;
  if (!overlay_pixbuf) {
    if (base_pixbuf) icons.push_back(base_pixbuf);
    return icons;
  }
  GObjectPtr<GdkPixbuf> small =
      base_pixbuf ? scaled(base_pixbuf.get(), kSmallIcon) : transparent(kSmallIcon);
  composite_overlay(small.get(), overlay_pixbuf.get());
  icons.push_back(small);
  if (base_pixbuf) {
    int width = gdk_pixbuf_get_width(base_pixbuf.get());
    int height = gdk_pixbuf_get_height(base_pixbuf.get());
    int size = std::max(width, height);
    if (size > kSmallIcon) {
      GObjectPtr<GdkPixbuf> large = scaled(base_pixbuf.get(), size);
      composite_overlay(large.get(), overlay_pixbuf.get());
      icons.push_back(large);
    }
  }
  return icons;
}

void apply_window_icon(GtkWindow* window, const std::optional<RgbaImage>& base,
                       const std::optional<RgbaImage>& overlay) {
  std::vector<GObjectPtr<GdkPixbuf>> icons = window_icons(base, overlay);
  GList* list = nullptr;
  for (auto& icon : icons) list = g_list_append(list, icon.get());
  gtk_window_set_icon_list(window, list);  // takes its own references
  g_list_free(list);
}

}  // namespace pravela::shell::gtk
