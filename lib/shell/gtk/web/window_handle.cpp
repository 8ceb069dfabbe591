/*
 * Carries out a program's calls on one window, which the handle knows only by its table and label.
 * The operations run through with_entry, which hands them the WindowEntry to act on. They drive
 * GTK or WebKit directly and keep the entry's tracker and screen state in step, since later calls
 * answer from that state. Sizes and positions cross this interface in physical pixels, while GTK
 * takes logical ones.
 */
#include "web/window_handle.hpp"

#include <utility>

#include "common/images.hpp"
#include "pravela/shell/plumbing/tasks.hpp"
#include "web/overlay_icon.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::gtk {
namespace {

// A minimized window can still be mapped, so both conditions are needed before its geometry is
// read.
bool on_screen(const WindowEntry& entry) {
  return gtk_widget_get_mapped(GTK_WIDGET(entry.window.get())) && !entry.screen.iconified;
}

}  // namespace

WindowHandle::WindowHandle(WindowTable& table, std::string label)
    : table_(table), label_(std::move(label)) {}

// Answer cannot be deduced from the operation, so each caller names it. It must be able to hold a
// failure as well as the operation's result.
template <class Answer, class Operation>
Answer WindowHandle::with_entry(Operation operation) {
  return with_window_entry<Answer>(table_, label_, operation);
}

Status WindowHandle::show() {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    show_entry(entry, table_.take_startup_id());
    retry_outage_now(entry, RetryTrigger::WindowShown);
    return {};
  });
}

Status WindowHandle::hide() {
  return with_entry<Status>([](WindowEntry& entry) -> Status {
    // The placement is read while the window is still on screen; once it is hidden, the tracker's
    // last values are what remains. The visible flag is changed before notify_placement, so that
    // the notification finds the new state.
    if (on_screen(entry)) track_placement(entry);
    gtk_widget_hide(GTK_WIDGET(entry.window.get()));
    entry.tracker.placement().visible = false;
    notify_placement(entry);
    return {};
  });
}

Status WindowHandle::unminimize() {
  return with_entry<Status>([](WindowEntry& entry) -> Status {
    gtk_window_deiconify(entry.window.get());
    return {};
  });
}

Status WindowHandle::set_focus() {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    GtkWindow* window = entry.window.get();
    // Focus never shows a window: that is show()'s, and a hidden one stays out of sight.
    if (!gtk_widget_get_visible(GTK_WIDGET(window))) {
      return fail("window " + entry.label + " is not shown");
    }
    // Taken only after the visibility check, so a refused call leaves the startup id in the table.
    std::string startup_id = table_.take_startup_id();
    if (!startup_id.empty() && gtk_widget_get_mapped(GTK_WIDGET(window))) {
      // On a mapped window this presents it with the launch's own timestamp.
      gtk_window_set_startup_id(window, startup_id.c_str());
    } else {
      if (!startup_id.empty()) gtk_window_set_startup_id(window, startup_id.c_str());
      gtk_window_present_with_time(window, present_time(entry));
    }
    // A page hidden through set_webview_visible gets no focus, though its window is still
    // presented.
    if (!entry.screen.view_hidden) focus_view(entry);
    retry_outage_now(entry, RetryTrigger::WindowShown);
    return {};
  });
}

Status WindowHandle::maximize() {
  return with_entry<Status>([](WindowEntry& entry) -> Status {
    gtk_window_maximize(entry.window.get());
    return {};
  });
}

Status WindowHandle::unmaximize() {
  return with_entry<Status>([](WindowEntry& entry) -> Status {
    gtk_window_unmaximize(entry.window.get());
    return {};
  });
}

Result<bool> WindowHandle::is_visible() {
  return with_entry<Result<bool>>([](WindowEntry& entry) -> Result<bool> {
    return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(entry.window.get())));
  });
}

Result<bool> WindowHandle::is_minimized() {
  return with_entry<Result<bool>>([](WindowEntry& entry) -> Result<bool> {
    // The iconified flag alone is not enough: a hidden window answers false even if the flag is
    // still set.
    return gtk_widget_get_visible(GTK_WIDGET(entry.window.get())) && entry.screen.iconified;
  });
}

Result<bool> WindowHandle::is_maximized() {
  return with_entry<Result<bool>>([](WindowEntry& entry) -> Result<bool> {
    return static_cast<bool>(gtk_window_is_maximized(entry.window.get()));
  });
}

Result<PhysicalPosition> WindowHandle::outer_position() {
  return with_entry<Result<PhysicalPosition>>([](WindowEntry& entry) -> Result<PhysicalPosition> {
    // Off screen, the window is not read, and the answer is the last position the tracker holds.
    if (on_screen(entry)) track_placement(entry);
    return entry.tracker.last_position();
  });
}

Result<PhysicalSize> WindowHandle::inner_size() {
  return with_entry<Result<PhysicalSize>>([](WindowEntry& entry) -> Result<PhysicalSize> {
    if (on_screen(entry)) track_placement(entry);
    return entry.tracker.last_size();
  });
}

Status WindowHandle::set_position(PhysicalPosition position) {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    // GTK moves in logical pixels, with the division dropping any remainder. At scale 2, x = 301
    // asks GTK for 150, while the tracker is given the full 301.
    int scale = scale_of(entry);
    gtk_window_move(entry.window.get(), position.x / scale, position.y / scale);
    entry.tracker.moved_to(position);
    notify_placement(entry);
    return {};
  });
}

Status WindowHandle::set_inner_size(PhysicalSize size) {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    // Zero is refused before anything changes, so neither GTK nor the tracker sees an empty size.
    if (size.width == 0 || size.height == 0)
      return fail("an inner size needs a width and a height");
    int scale = scale_of(entry);
    gint width = static_cast<gint>(size.width) / scale;
    gint height = static_cast<gint>(size.height) / scale;
    gtk_window_resize(entry.window.get(), width, height);
    entry.tracker.resized_to(size);
    notify_placement(entry);
    return {};
  });
}

Status WindowHandle::set_title(std::string_view title) {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    // A string_view need not end in a null character, which GTK requires, hence the copy.
    std::string text(title);
    gtk_window_set_title(entry.window.get(), text.c_str());
    return {};
  });
}

Status WindowHandle::set_webview_visible(bool visible) {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    gtk_widget_set_visible(GTK_WIDGET(entry.view), visible);
    // set_focus reads this flag to decide whether the page may take the focus.
    entry.screen.view_hidden = !visible;
    // Hiding and showing the view leaves the window without a focused widget.
    if (visible) focus_view(entry);
    return {};
  });
}

Status WindowHandle::navigate(const url::Url& target) {
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    // Noted before WebKit is asked, so the record is already there when the load begins.
    note_host_load(entry);
    webkit_web_view_load_uri(entry.view, target.href().c_str());
    return {};
  });
}

Status WindowHandle::set_overlay_icon(const std::optional<RgbaImage>& overlay) {
  // An unusable image is refused before the entry is touched, so the overlay in place stays. An
  // empty optional skips the check and removes the overlay.
  if (overlay) {
    if (Status valid = check_image(*overlay); !valid) {
      return fail("the overlay icon is unusable: " + valid.error().text);
    }
  }
  return with_entry<Status>([&](WindowEntry& entry) -> Status {
    // Pages clear the badge on every change of their counters; rewriting the same icons would
    // send the window manager and the taskbar a full icon property each time.
    if (entry.screen.overlay == overlay) return {};
    entry.screen.overlay = overlay;
    apply_window_icon(entry.window.get(), entry.context->default_icons, overlay);
    return {};
  });
}

}  // namespace pravela::shell::gtk
