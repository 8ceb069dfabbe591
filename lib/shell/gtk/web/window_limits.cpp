#include "web/window_limits.hpp"

#include <optional>

#include "pravela/shell/minimum_size.hpp"

namespace pravela::shell::gtk {
namespace {

GdkMonitor* monitor_of(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (display == nullptr) return nullptr;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface != nullptr) return gdk_display_get_monitor_at_window(display, surface);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (primary != nullptr) return primary;
  return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

// GDK gives the work area in logical pixels, the unit of the minimum.
std::optional<LogicalSize> work_area_of(GtkWindow* window) {
  GdkMonitor* monitor = monitor_of(window);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return LogicalSize{static_cast<std::uint32_t>(area.width),
                     static_cast<std::uint32_t>(area.height)};
}

}  // namespace

void apply_minimum_size(GtkWindow* window, LogicalSize minimum) {
  LogicalSize fitted = minimum_within(minimum, work_area_of(window));
  GdkGeometry hints{};
  hints.min_width = static_cast<gint>(fitted.width);
  hints.min_height = static_cast<gint>(fitted.height);
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
}

}  // namespace pravela::shell::gtk
