// The minimum size as the window manager is told it, limited to the monitor's work area.
#pragma once

#include <gtk/gtk.h>

#include "pravela/shell/geometry.hpp"

namespace pravela::shell::gtk {

// The monitor the window is on once realized, the primary (or first) one before; fitted again
// whenever the window's monitor, that monitor's work area or the scale changes.
void apply_minimum_size(GtkWindow* window, LogicalSize minimum);

}  // namespace pravela::shell::gtk
