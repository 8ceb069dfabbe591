// The window icon, with the taskbar overlay: a small image composited onto the bottom-right
// corner of the icon, which taskbars that draw window icons show (through _NET_WM_ICON).
#pragma once

#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/geometry.hpp"

namespace pravela::shell::gtk {

// The icons a window gets: the base at 32 x 32 with the overlay at 16 x 16 in its bottom-right
// quarter, and the base at its own size when larger, with the overlay scaled to the same
// quarter. Without an overlay, the base alone; without a base, a transparent one.
std::vector<GObjectPtr<GdkPixbuf>> window_icons(const std::optional<RgbaImage>& base,
                                                const std::optional<RgbaImage>& overlay);

// Sets the window's icons; nothing at all when there is neither base nor overlay.
void apply_window_icon(GtkWindow* window, const std::optional<RgbaImage>& base,
                       const std::optional<RgbaImage>& overlay);

}  // namespace pravela::shell::gtk
