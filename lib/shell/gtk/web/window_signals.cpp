// The GtkWindow side of a window: geometry tracking, state changes, focus and close requests,
// turned into the program's window events.
#include "common/guarded.hpp"
#include "pravela/shell/tasks.hpp"
#include "web/window_entry.hpp"
#include "web/windows.hpp"
#include "web/x11_time.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr char kEntryKey[] = "pravela-window-entry";

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  if (entry.iconified) return FALSE;
  bool resized = entry.tracker.configured(event->width, event->height);
  track_placement(entry);
  send_window_event(entry, resized ? WindowEventKind::Resized : WindowEventKind::Other);
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  GdkWindowState state = event->new_window_state;
  bool iconified = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  bool iconify_changed = (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0;
  entry.iconified = iconified;
  if (!iconified && gtk_widget_get_mapped(GTK_WIDGET(entry.window.get()))) {
    entry.tracker.placement().maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    entry.tracker.placement().fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    track_placement(entry);
  }
  // Iconify comes with no configure event: without this, minimizing would never hide the page.
  if (iconify_changed) send_window_event(entry, WindowEventKind::Resized);
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  send_window_event(*static_cast<WindowEntry*>(data), WindowEventKind::Focused);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  send_window_event(*static_cast<WindowEntry*>(data), WindowEventKind::Other);
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  // TRUE keeps the window; GTK destroys it otherwise.
  return request_close(*static_cast<WindowEntry*>(data)) == CloseAnswer::Keep ? TRUE : FALSE;
}

void on_destroy(GtkWidget*, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  std::string label = entry.label;
  entry.registry->forget(label);  // `entry` is gone after this
}

void on_map(GtkWidget*, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  entry.tracker.placement().visible = true;
}

}  // namespace

WindowEntry* entry_of_window(GtkWindow* window) {
  return static_cast<WindowEntry*>(g_object_get_data(G_OBJECT(window), kEntryKey));
}

WindowEntry* entry_of_view(WebKitWebView* view) {
  return static_cast<WindowEntry*>(g_object_get_data(G_OBJECT(view), kEntryKey));
}

void attach_entry(WindowEntry& entry) {
  g_object_set_data(G_OBJECT(entry.window.get()), kEntryKey, &entry);
  g_object_set_data(G_OBJECT(entry.view), kEntryKey, &entry);
}

void detach_entry(WindowEntry& entry) {
  g_object_set_data(G_OBJECT(entry.window.get()), kEntryKey, nullptr);
  g_object_set_data(G_OBJECT(entry.view), kEntryKey, nullptr);
}

void connect_window_signals(WindowEntry& entry) {
  GtkWidget* window = GTK_WIDGET(entry.window.get());
  gtk_widget_add_events(window, GDK_STRUCTURE_MASK | GDK_FOCUS_CHANGE_MASK);
  // Before GtkWindow's own handler, which stops the emission: an "after" handler never runs.
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &entry);
  g_signal_connect_after(window, "window-state-event", G_CALLBACK(on_window_state), &entry);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), &entry);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), &entry);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &entry);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &entry);
  g_signal_connect_after(window, "map", G_CALLBACK(on_map), &entry);
}

void disconnect_signals(WindowEntry& entry) {
  g_signal_handlers_disconnect_by_data(entry.window.get(), &entry);
  g_signal_handlers_disconnect_by_data(entry.view, &entry);
  if (entry.crash_reload.waiting_source != 0) g_source_remove(entry.crash_reload.waiting_source);
  entry.crash_reload.waiting_source = 0;
}

int scale_of(const WindowEntry& entry) {
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(entry.window.get()));
  return scale > 0 ? scale : 1;
}

void track_placement(WindowEntry& entry) {
  GtkWindow* window = entry.window.get();
  if (!gtk_widget_get_mapped(GTK_WIDGET(window)) || entry.iconified) return;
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
  if (!entry.webview_hidden) focus_view(entry);
}

void focus_view(WindowEntry& entry) {
  gtk_widget_grab_focus(GTK_WIDGET(entry.view));
}

CloseAnswer request_close(WindowEntry& entry) {
  WindowRegistry* registry = entry.registry;
  std::string label = entry.label;
  entry.close = {.pending = true, .cancelled = false};
  send_window_event(entry, WindowEventKind::CloseRequested);
  // The listener may have destroyed the window: find it again by label.
  WindowEntry* still = registry->entry(label);
  if (still == nullptr) return CloseAnswer::Keep;
  still->close.pending = false;
  return still->close.cancelled ? CloseAnswer::Keep : CloseAnswer::Close;
}

void send_window_event(WindowEntry& entry, WindowEventKind kind) {
  ShellContext& context = *entry.context;
  if (!context.window_listener || context.app == nullptr) return;
  WindowRegistry* registry = entry.registry;
  std::string label = entry.label;
  WindowEvent event;
  event.kind = kind;
  if (kind == WindowEventKind::CloseRequested) {
    event.cancel_close = [registry, label]() -> Status {
      UiThread* ui = registry->ui();
      auto cancel = [&]() -> Status {
        WindowEntry* found = registry->entry(label);
        if (found == nullptr) return fail("window " + label + " is gone");
        if (!found->close.pending) return fail("window " + label + " has no close request");
        found->close.cancelled = true;
        return {};
      };
      return ui != nullptr ? run_on_ui(*ui, cancel) : cancel();
    };
  }
  std::shared_ptr<Window> window = registry->handle(label);
  guarded([&] { context.window_listener(*context.app, *window, event); });
}

}  // namespace pravela::shell::gtk
