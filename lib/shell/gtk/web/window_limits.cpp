#include "web/window_limits.hpp"

#include <optional>

#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/window/minimum_size.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr const char* kLimitsKey = "pravela-window-limits";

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
std::optional<LogicalSize> work_area_of(GdkMonitor* monitor) {
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return LogicalSize{static_cast<std::uint32_t>(area.width),
                     static_cast<std::uint32_t>(area.height)};
}

// The minimum the program asked for, and what the one told to the window manager was fitted to.
struct WindowLimits {
  LogicalSize minimum;
  GdkMonitor* monitor = nullptr;  // compared only, never dereferenced
  std::optional<LogicalSize> area;
  bool applied = false;
};

void fit(GtkWindow* window, WindowLimits& limits) {
  GdkMonitor* monitor = monitor_of(window);
  std::optional<LogicalSize> area = work_area_of(monitor);
  // A move inside one monitor leaves the hints alone: the window manager re-reads them each time.
  if (limits.applied && monitor == limits.monitor && area == limits.area) return;
  limits.monitor = monitor;
  limits.area = area;
  limits.applied = true;
  LogicalSize fitted = minimum_within(limits.minimum, area);
  GdkGeometry hints{};
  hints.min_width = static_cast<gint>(fitted.width);
  hints.min_height = static_cast<gint>(fitted.height);
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
}

WindowLimits* limits_of(GtkWindow* window) {
  return static_cast<WindowLimits*>(g_object_get_data(G_OBJECT(window), kLimitsKey));
}

void refit(GtkWindow* window) {
  if (WindowLimits* limits = limits_of(window)) guarded([&] { fit(window, *limits); });
}

// Configure events come by the dozen while the window is dragged: only a change of monitor is
// worth reading the work area from the X server again.
void refit_on_move(GtkWindow* window) {
  WindowLimits* limits = limits_of(window);
  if (limits != nullptr && monitor_of(window) != limits->monitor) refit(window);
}

}  // namespace

void apply_minimum_size(GtkWindow* window, LogicalSize minimum) {
  if (WindowLimits* limits = limits_of(window)) {
    *limits = WindowLimits{
        .minimum = minimum, .monitor = nullptr, .area = std::nullopt, .applied = false};
    fit(window, *limits);
    return;
  }
  auto* limits = new WindowLimits{
      .minimum = minimum, .monitor = nullptr, .area = std::nullopt, .applied = false};
  g_object_set_data_full(G_OBJECT(window), kLimitsKey, limits,
                         [](gpointer data) noexcept { delete static_cast<WindowLimits*>(data); });
  fit(window, *limits);
  // Checked again where the monitor can change under the window: a move to another monitor, a
  // new scale, monitors plugged in or out, or their layout or work areas changed.
  g_signal_connect(window, "configure-event",
                   G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) noexcept -> gboolean {
                     refit_on_move(GTK_WINDOW(widget));
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(window, "notify::scale-factor",
                   G_CALLBACK(+[](GtkWidget* widget, GParamSpec*, gpointer) noexcept {
                     refit(GTK_WINDOW(widget));
                   }),
                   nullptr);
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
  for (const char* change : {"monitors-changed", "size-changed"}) {
    g_signal_connect_object(screen, change,
                            G_CALLBACK(+[](GtkWindow* owner) noexcept { refit(owner); }), window,
                            G_CONNECT_SWAPPED);
  }
}

}  // namespace pravela::shell::gtk
