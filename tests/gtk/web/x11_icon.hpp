// Reading a window's _NET_WM_ICON as the X server holds it (kept apart from the tests: Xlib's
// macros clash with the shell's names).
#pragma once

#include <cstdint>
#include <vector>

#include <gtk/gtk.h>

namespace pravela::test {

struct WmIcon {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<std::uint32_t> argb;  // rows top to bottom
  std::uint32_t at(unsigned x, unsigned y) const { return argb[y * width + x]; }
};

// Every icon in the property, in order; empty when there is none.
std::vector<WmIcon> read_wm_icons(GtkWindow* window);

}  // namespace pravela::test
