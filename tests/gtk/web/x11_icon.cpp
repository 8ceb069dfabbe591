#include "x11_icon.hpp"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

namespace pravela::test {

std::vector<WmIcon> read_wm_icons(GtkWindow* window) {
  std::vector<WmIcon> icons;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return icons;
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  gdk_display_sync(display);
  Atom property = XInternAtom(xdisplay, "_NET_WM_ICON", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(xdisplay, GDK_WINDOW_XID(gdk_window), property, 0, 1 << 24, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
      data == nullptr) {
    return icons;
  }
  // Format 32 arrives as an array of long, whatever its width.
  auto* values = reinterpret_cast<unsigned long*>(data);
  unsigned long i = 0;
  while (i + 2 <= count) {
    WmIcon icon;
    icon.width = static_cast<unsigned>(values[i]);
    icon.height = static_cast<unsigned>(values[i + 1]);
    i += 2;
    unsigned long pixels = static_cast<unsigned long>(icon.width) * icon.height;
    if (i + pixels > count) break;
    for (unsigned long p = 0; p < pixels; ++p) {
      icon.argb.push_back(static_cast<std::uint32_t>(values[i + p]));
    }
    i += pixels;
    icons.push_back(std::move(icon));
  }
  XFree(data);
  return icons;
}

}  // namespace pravela::test
