// The shell's own commands a page may be granted: moving and maximizing its window, printing.
#include "pravela/shell/rules/window/window_specs.hpp"
#include "web/print_dialog.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::gtk {
namespace {

CommandReply start_dragging(WindowEntry& entry) {
  GtkWidget* window = GTK_WIDGET(entry.window.get());
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window == nullptr) return fail("the window is not on screen");
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return fail("there is no pointer to drag with");
  gint x = 0;
  gint y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // The press that asked for this has been delivered to the page already: the drag follows the
  // pointer from where it is now, with the primary button.
  gtk_window_begin_move_drag(entry.window.get(), GDK_BUTTON_PRIMARY, x, y, present_time(entry));
  return "null";
}

CommandReply toggle_maximize(WindowEntry& entry) {
  if (gtk_window_is_maximized(entry.window.get())) {
    gtk_window_unmaximize(entry.window.get());
  } else {
    gtk_window_maximize(entry.window.get());
  }
  return "null";
}

CommandReply print(WindowEntry& entry) {
  // The dialog runs its own loop until it closes: the page has its answer before that, and
  // the call's handler returns at once.
  open_print_dialog(entry.view);
  return "null";
}

// Every command of the shell has its action here; one without is refused, never printed.
constexpr WindowCommandActions<WindowEntry> kActions{
    .start_dragging = start_dragging, .toggle_maximize = toggle_maximize, .print = print};

}  // namespace

std::optional<CommandReply> WindowTable::run_shell_command(const PageCall& call) {
  return run_window_command(*this, call, kActions);
}

}  // namespace pravela::shell::gtk
