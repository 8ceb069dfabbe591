// The GtkWindow side of a window: geometry tracking, state changes, focus and close requests,
// turned into the program's window events.
#include "web/outage.hpp"
#include "web/spell_checking.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::gtk {
namespace {

// The tracker's configured() is asked before track_placement passes new values to the tracker, and
// its answer decides between Resized and Other. Events for a minimized window are dropped, so its
// tracked geometry stays as it was. FALSE lets GTK's own configure handling run.
gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  if (entry.screen.iconified) return FALSE;
  bool resized = entry.tracker.configured(event->width, event->height);
  track_placement(entry);
  send_window_event(entry, resized ? WindowEventKind::Resized : WindowEventKind::Other);
  return FALSE;
}

// The iconified flag is stored first because track_placement returns early while it is set. On
// coming back from minimized, new_window_state lacks ICONIFIED while changed_mask has it, so the
// placement is read again and Resized is sent. While the window is unmapped the tracked flags stay
// untouched, which keeps what restore_placement put there.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  GdkWindowState state = event->new_window_state;
  bool iconified = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  bool iconify_changed = (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0;
  entry.screen.iconified = iconified;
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

// When the answer is not Keep, GTK goes on to destroy the window, and that brings on_destroy.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  // TRUE keeps the window; GTK destroys it otherwise.
  return request_close(*static_cast<WindowEntry*>(data)) == CloseAnswer::Keep ? TRUE : FALSE;
}

// The label is copied because forget takes it by reference and frees the entry that holds the
// original.
void on_destroy(GtkWidget*, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  std::string label = entry.label;
  entry.table->forget(label);  // `entry` is gone after this
}

void on_map(GtkWidget*, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  entry.tracker.placement().visible = true;
}

}  // namespace

// Every handler gets the entry's bare address, so the entry must stay where it is until
// disconnect_signals has run.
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

// Handlers are matched by the entry's address, so this must run while the entry is still alive. A
// reload timer left waiting is removed too, and its id is zeroed so that it can't be removed
// twice.
void disconnect_signals(WindowEntry& entry) {
  g_signal_handlers_disconnect_by_data(entry.window.get(), &entry);
  g_signal_handlers_disconnect_by_data(entry.view, &entry);
  forget_outages(entry);
  forget_editable_focus(entry);
  if (entry.crash_reload.waiting_source != 0) g_source_remove(entry.crash_reload.waiting_source);
  entry.crash_reload.waiting_source = 0;
}

}  // namespace pravela::shell::gtk
