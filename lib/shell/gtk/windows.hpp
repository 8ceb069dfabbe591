// The windows of the GTK shell: each one a GtkWindow holding one WebKitWebView, built from a
// WindowSpec, kept by label, and reached through handles that resolve their label on the UI
// thread at every call.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "context.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell::gtk {

class WebEnvironment;  // web context, web-process extension, gate scheme, downloads
struct WindowEntry;    // one built window and its web view (UI thread only)

class WindowRegistry {
 public:
  // The context must outlive the registry; its ui, permissions, command_handler, spawn,
  // window_listener and default_icon are read when they are needed, not copied.
  explicit WindowRegistry(ShellContext& context);
  ~WindowRegistry();
  WindowRegistry(const WindowRegistry&) = delete;
  WindowRegistry& operator=(const WindowRegistry&) = delete;

  // UI thread, once, before the first window: the web context, the web-process extension (found
  // next to the executable; missing is an error naming the folder) and the per-run gate.
  Status init();

  // Any thread (a worker waits for the UI thread). The window is built hidden, handed to
  // ShellContext::on_window_created, then shown when the spec asks for it. Fails for a label in
  // use, a spec that is not usable, or before init.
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

 private:
  friend class WindowHandle;
  friend struct WindowEntry;

  // UI thread.
  Result<std::shared_ptr<Window>> build_on_ui(WindowSpec spec);
  WindowEntry* entry(std::string_view label) const;
  void forget(const std::string& label);  // the window is being destroyed
  std::shared_ptr<Window> handle(const std::string& label);

  ShellContext& context_;
  std::unique_ptr<WebEnvironment> environment_;
  std::map<std::string, std::unique_ptr<WindowEntry>, std::less<>> entries_;  // UI thread
  std::string startup_id_;                                                    // UI thread

  mutable std::mutex labels_mutex_;
  std::set<std::string, std::less<>> labels_;  // mirrors entries_ for find() off the UI thread
};

}  // namespace pravela::shell::gtk
