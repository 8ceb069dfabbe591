// The windows the registry keeps, by label, and everything the GTK shell's own code reaches
// through them: the signal handlers, the handles, the page-call host. Internal to lib/shell/gtk;
// the application sees WindowRegistry (windows.hpp), which forwards to this.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "common/context.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/plumbing/channel.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/window.hpp"
#include "pravela/shell/plumbing/window_entries.hpp"

namespace pravela::shell::gtk {

class SharedWebContext;  // web context, web-process extension, gate scheme, downloads
class PopupOpener;       // the opener of a popup, and the page's request it serves
struct WindowEntry;      // one built window and its web view (UI thread only)

class WindowTable {
 public:
  // What WindowRegistry offers the application, with the same threads and meanings
  // (windows.hpp).
  explicit WindowTable(ShellContext& context);
  ~WindowTable();
  WindowTable(const WindowTable&) = delete;
  WindowTable& operator=(const WindowTable&) = delete;
  Status init();
  Result<std::shared_ptr<Window>> build(WindowSpec spec);
  std::shared_ptr<Window> find(std::string_view label);
  void close_all();
  std::optional<TrackedPlacement> placement(std::string_view label) const;
  Status restore_placement(std::string_view label, const TrackedPlacement& placement,
                           const PlacementProperties& which);
  void set_startup_id(std::string startup_id);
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
