// The windows of the GTK shell: each one a GtkWindow holding one WebKitWebView, built from a
// WindowSpec, kept by label, and reached through handles that resolve their label on the UI
// thread at every call; and everything the shell's own code reaches through them: the signal
// handlers, the handles, the page-call host.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "common/context.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/plumbing/channel.hpp"
#include "pravela/shell/plumbing/window_entries.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell::gtk {

class SharedWebContext;  // web context, web-process extension, gate scheme, downloads
class PopupOpener;       // the opener of a popup, and the page's request it serves
struct WindowEntry;      // one built window and its web view (UI thread only)

class WindowTable {
 public:
  // The context must outlive the table; its ui, permissions, command_handler, spawn,
  // window_listener and default_icons are read when they are needed, not copied.
  explicit WindowTable(ShellContext& context);
  ~WindowTable();
  WindowTable(const WindowTable&) = delete;
  WindowTable& operator=(const WindowTable&) = delete;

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

  // UI thread, for the signal handlers and handles.
  WindowEntry* entry(std::string_view label) const;
  std::shared_ptr<Window> handle(const std::string& label);
  void forget(const std::string& label);  // the window is being destroyed
  std::string take_startup_id();
  CommandChannel* channel() const { return channel_.get(); }
  UiThread* ui() const { return context_.ui; }
  // A new-window request from a window without a new-window hook: a plain popup, as a
  // browser would open it.
  Result<std::shared_ptr<Window>> build_default_popup(
      std::shared_ptr<const WebViewEnvironment> environment);
  Result<std::shared_ptr<Window>> build_on_ui(WindowSpec spec);

 private:
  // The steps of build_on_ui: a principal window's own view, keeping the new entry (signals
  // wired, label taken), and starting the window: serving the page's request it was built for,
  // or loading its first address.
  WebKitWebView* principal_view(const WindowSpec& spec) const;
  WindowEntry& keep(std::unique_ptr<WindowEntry> entry);
  Result<std::shared_ptr<Window>> start(WindowEntry& built, const WindowSpec& spec,
                                        const PopupOpener* related);
  std::optional<CommandReply> run_shell_command(const PageCall& call);

  ShellContext& context_;
  std::unique_ptr<SharedWebContext> web_context_;
  std::unique_ptr<CommandChannel> channel_;
  WindowEntries<WindowEntry> entries_;
  std::string startup_id_;  // UI thread
};

}  // namespace pravela::shell::gtk
