// The windows of the GTK shell: each one a GtkWindow holding one WebKitWebView, built from a
// WindowSpec, kept by label, and reached through handles that resolve their label on the UI
// thread at every call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "common/context.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell::gtk {

class WindowTable;  // the windows themselves, and the shell's own way to them (window_table.hpp)

class WindowRegistry {
 public:
  // The context must outlive the registry; its ui, permissions, command_handler, spawn,
  // window_listener and default_icons are read when they are needed, not copied.
  explicit WindowRegistry(ShellContext& context);
  ~WindowRegistry();
  WindowRegistry(const WindowRegistry&) = delete;
  WindowRegistry& operator=(const WindowRegistry&) = delete;

  // UI thread, once, before the first window: the web context, the web-process extension (found
  // next to the executable; missing is an error naming the folder) and the per-run gate.
  Status init();

  // Any thread (a worker waits for the UI thread). The window is built hidden, handed to
  // ShellContext::on_window_created, then shown when its settings ask for it. Fails for a label in
  // use, settings that are not usable, or before init.
  Result<std::shared_ptr<Window>> build(WindowSpec spec);

  // Any thread; null when no window has the label at this moment.
  std::shared_ptr<Window> find(std::string_view label);

  // UI thread: destroys every window (at exit). Hooks and listeners are no longer called.
  void close_all();

  // UI thread, for the placement component. The tracked values of a window (see
  // TrackedPlacement): nullopt when there is no such window.
  std::optional<TrackedPlacement> placement(std::string_view label) const;
  // UI thread: applies a remembered placement to a window (shown or not) in the order
  // decorations, position, inner size, maximized, full screen, for the properties `which`
  // selects (`visible` is never applied). The tracked values follow.
  Status restore_placement(std::string_view label, const TrackedPlacement& placement,
                           const PlacementProperties& which);

  // UI thread: the startup-notification id of a second launch; the next show() or set_focus()
  // presents its window with it, so the window manager lets it take the focus.
  void set_startup_id(std::string startup_id);

  // UI thread, for the shell's own use and its tests: the GtkWindow and the web view of a
  // label (null when there is none).
  GtkWindow* gtk_window(std::string_view label) const;
  WebKitWebView* web_view(std::string_view label) const;

 private:
  std::unique_ptr<WindowTable> table_;
};

}  // namespace pravela::shell::gtk
