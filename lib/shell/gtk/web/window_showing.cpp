// Showing a window, and its place on screen: what is tracked, and where it comes back.
#include "web/window_entry.hpp"
#include "web/x11_time.hpp"

namespace pravela::shell::gtk {

int scale_of(const WindowEntry& entry) {
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(entry.window.get()));
  return scale > 0 ? scale : 1;
}

void track_placement(WindowEntry& entry) {
  GtkWindow* window = entry.window.get();
  if (!gtk_widget_get_mapped(GTK_WIDGET(window)) || entry.screen.iconified) return;
  int scale = scale_of(entry);
  gint x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &width, &height);
  PhysicalPosition position{x * scale, y * scale};
  PhysicalSize size{static_cast<std::uint32_t>(width * scale),
                    static_cast<std::uint32_t>(height * scale)};
  bool maximized = gtk_window_is_maximized(window);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  bool fullscreen =
      gdk_window != nullptr && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN);
  entry.tracker.observed(position, size, maximized, fullscreen, gtk_window_get_decorated(window));
  notify_placement(entry);
}

void notify_placement(WindowEntry& entry) {
  if (entry.context->on_placement_changed) {
    entry.context->on_placement_changed(entry.label, entry.tracker.placement());
  }
}

void move_to_tracked(WindowEntry& entry) {
  // GTK forgets a hidden window's place: it would come back wherever the window manager likes.
  if (!entry.tracker.position_known()) return;
  int scale = scale_of(entry);
  PhysicalPosition at = entry.tracker.last_position();
  gint x = at.x / scale;
  gint y = at.y / scale;
  // A window that was on screen before comes back at its old place whatever gtk_window_move
  // said while it was hidden (measured): the X window itself is moved too.
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(entry.window.get()));
  if (gdk_window != nullptr && !gtk_widget_get_mapped(GTK_WIDGET(entry.window.get()))) {
    gdk_window_move(gdk_window, x, y);
  }
  gtk_window_move(entry.window.get(), x, y);
}

guint32 present_time(const WindowEntry& entry) {
  return x11_server_time(gtk_widget_get_window(GTK_WIDGET(entry.window.get())));
}

void show_entry(WindowEntry& entry, const std::string& startup_id) {
  GtkWindow* window = entry.window.get();
  if (gtk_widget_get_visible(GTK_WIDGET(window))) return;
  move_to_tracked(entry);
  if (!startup_id.empty()) gtk_window_set_startup_id(window, startup_id.c_str());
  gtk_widget_show(GTK_WIDGET(window));
  if (!entry.screen.view_hidden) focus_view(entry);
}

void focus_view(WindowEntry& entry) {
  gtk_widget_grab_focus(GTK_WIDGET(entry.view));
}

}  // namespace pravela::shell::gtk
