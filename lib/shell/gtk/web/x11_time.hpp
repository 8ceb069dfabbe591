// The X server's time, which window managers want with a request to present a window. Kept
// apart: Xlib's headers define macros (Status, Bool) that clash with the shell's names.
#pragma once

#include <gdk/gdk.h>

namespace pravela::shell::gtk {

// GDK_CURRENT_TIME when the window is not an X11 window (or null).
guint32 x11_server_time(GdkWindow* window);

}  // namespace pravela::shell::gtk
