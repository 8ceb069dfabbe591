// The window icon, with the taskbar overlay: a small image composited onto the bottom-right
// corner of the icon, which taskbars that draw window icons show (through _NET_WM_ICON).
#pragma once

#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/geometry.hpp"

namespace pravela::shell::gtk {

// The icons a window gets: every usable base at its own size with the overlay scaled into its
// bottom-right quarter (at 32 x 32, a 16 x 16 overlay fits exactly; a 32 x 32 one is made when
// the bases lack it). Without an overlay, the bases alone; without a base, a transparent one.
std::vector<GObjectPtr<GdkPixbuf>> window_icons(const std::vector<RgbaImage>& bases,
                                                const std::optional<RgbaImage>& overlay);

// Every size for dialogs and any window the program did not make: the window manager and the
// taskbar pick the size for their scale from the list.
void apply_default_window_icons(const std::vector<RgbaImage>& bases);

// Sets the window's icons; nothing at all when there is neither base nor overlay.
void apply_window_icon(GtkWindow* window, const std::vector<RgbaImage>& bases,
                       const std::optional<RgbaImage>& overlay);

}  // namespace pravela::shell::gtk
