/*
 * Turns the program's images into the pixbuf list that GTK takes for a window's icon or for the
 * default icons. window_icons drops images that fail their check, then, only when the overlay is
 * usable, draws it on a square copy of each base and puts a 32-pixel icon first if no base has
 * that size. Both apply functions share this path and free the list they hand over, while the
 * vector keeps the pixbufs alive until GTK has taken its references.
 */
#include "web/overlay_icon.hpp"

#include <algorithm>

#include "common/images.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr int kSmallIcon = 32;

GObjectPtr<GdkPixbuf> transparent(int size) {
  auto pixbuf = adopt_object(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size));
  // A new pixbuf's pixels are uninitialised, so they are cleared to fully transparent black.
  gdk_pixbuf_fill(pixbuf.get(), 0);
  return pixbuf;
}

GObjectPtr<GdkPixbuf> scaled(GdkPixbuf* source, int size) {
  // Even at the right size the result is a copy, because the caller draws the overlay into it and
  // must not alter the source.
  if (gdk_pixbuf_get_width(source) == size && gdk_pixbuf_get_height(source) == size) {
    return adopt_object(gdk_pixbuf_copy(source));
  }
  return adopt_object(gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_BILINEAR));
}

// The overlay covers the bottom-right quarter of the icon, drawn over it with its own alpha.
void composite_overlay(GdkPixbuf* icon, GdkPixbuf* overlay) {
  // Only the width is read, so the icon must be square. A 48-pixel icon with a 16 x 16 overlay
  // gives quarter 24 and scale 1.5, drawn from (24, 24) with bilinear filtering; at 32 pixels the
  // scale is 1.0 and nearest keeps the overlay's pixels sharp.
  int size = gdk_pixbuf_get_width(icon);
  int quarter = size / 2;
  double sx = static_cast<double>(quarter) / gdk_pixbuf_get_width(overlay);
  double sy = static_cast<double>(quarter) / gdk_pixbuf_get_height(overlay);
  GdkInterpType interp = sx == 1.0 && sy == 1.0 ? GDK_INTERP_NEAREST : GDK_INTERP_BILINEAR;
  gdk_pixbuf_composite(overlay, icon, size - quarter, size - quarter, quarter, quarter,
                       size - quarter, size - quarter, sx, sy, interp, 255);
}

// Null when the image's data does not match its size.
GObjectPtr<GdkPixbuf> checked_pixbuf(const RgbaImage& image) {
  if (!check_image(image)) return {};
  return pixbuf_from_image(image);
}

int side(GdkPixbuf* pixbuf) {
  return std::max(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
}

// The list GTK takes, borrowing the pixbufs.
GList* pixbuf_list(const std::vector<GObjectPtr<GdkPixbuf>>& icons) {
  GList* list = nullptr;
  for (const auto& icon : icons) list = g_list_append(list, icon.get());
  return list;
}

}  // namespace

std::vector<GObjectPtr<GdkPixbuf>> window_icons(const std::vector<RgbaImage>& bases,
                                                const std::optional<RgbaImage>& overlay) {
  std::vector<GObjectPtr<GdkPixbuf>> plain;
  for (const RgbaImage& base : bases) {
    if (GObjectPtr<GdkPixbuf> pixbuf = checked_pixbuf(base)) plain.push_back(std::move(pixbuf));
  }
  GObjectPtr<GdkPixbuf> overlay_pixbuf =
      overlay ? checked_pixbuf(*overlay) : GObjectPtr<GdkPixbuf>{};
  if (!overlay_pixbuf) return plain;

  // The overlay is drawn for the 32-pixel icon a taskbar shows at scale 1: make that size from
  // the largest base when the bases lack it.
  auto has_small = std::ranges::any_of(
      plain, [](const GObjectPtr<GdkPixbuf>& pixbuf) { return side(pixbuf.get()) == kSmallIcon; });
  std::vector<GObjectPtr<GdkPixbuf>> icons;
  if (!has_small) {
    // With no usable base, max_element returns the end and the overlay goes on a transparent
    // square.
    auto largest = std::ranges::max_element(
        plain, {}, [](const GObjectPtr<GdkPixbuf>& pixbuf) { return side(pixbuf.get()); });
    GObjectPtr<GdkPixbuf> small =
        largest != plain.end() ? scaled(largest->get(), kSmallIcon) : transparent(kSmallIcon);
    composite_overlay(small.get(), overlay_pixbuf.get());
    icons.push_back(std::move(small));
  }
  for (const GObjectPtr<GdkPixbuf>& base : plain) {
    // Scaling to the longer side squares the base, as composite_overlay needs: a 32 x 16 one is
    // stretched to 32 x 32.
    GObjectPtr<GdkPixbuf> icon = scaled(base.get(), side(base.get()));
    composite_overlay(icon.get(), overlay_pixbuf.get());
    icons.push_back(std::move(icon));
  }
  return icons;
}

void apply_window_icon(GtkWindow* window, const std::vector<RgbaImage>& bases,
                       const std::optional<RgbaImage>& overlay) {
  std::vector<GObjectPtr<GdkPixbuf>> icons = window_icons(bases, overlay);
  GList* list = pixbuf_list(icons);
  gtk_window_set_icon_list(window, list);  // takes its own references
  g_list_free(list);
}

void apply_default_window_icons(const std::vector<RgbaImage>& bases) {
  std::vector<GObjectPtr<GdkPixbuf>> icons = window_icons(bases, std::nullopt);
  GList* list = pixbuf_list(icons);
  gtk_window_set_default_icon_list(list);  // takes its own references
  g_list_free(list);
}

}  // namespace pravela::shell::gtk
