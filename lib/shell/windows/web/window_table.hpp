// The windows of the Windows shell: each one a top-level window holding one WebView2 view, built
// from a WindowSpec, kept by label, and reached through handles that resolve their label on the UI
// thread at every call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "common/context.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/plumbing/channel.hpp"
#include "pravela/shell/plumbing/window_entries.hpp"
#include "pravela/shell/rules/window/placement.hpp"
#include "pravela/shell/window.hpp"
#include "web/webview2.hpp"

namespace pravela::shell::windows {

class WebEnvironment;
struct WindowEntry;

class WindowTable {
 public:
  // The context must outlive the table; it is read when needed, not copied. Without an
  // environment (the shell's own tests, where no runtime exists) windows have no web view.
  WindowTable(ShellContext& context, WebEnvironment* environment);
  ~WindowTable();
  WindowTable(const WindowTable&) = delete;
  WindowTable& operator=(const WindowTable&) = delete;

  // Any thread (a worker waits for the UI thread). The window is made hidden, handed to
  // ShellContext::on_window_created, then shown when its settings ask for it; its view follows.
  Result<std::shared_ptr<Window>> build(WindowSpec spec);
  // Any thread; null when no window has the label at this moment.
  std::shared_ptr<Window> find(std::string_view label);
  // UI thread: destroys every window (at exit). Hooks and listeners are no longer called.
  void close_all();

  // UI thread, for the placement component: the window's placement now (nullopt when there is no
  // such window), and a remembered one applied to a window that is not shown yet.
  std::optional<PlacementEntry> placement(std::string_view label) const;
  void restore_placement(std::string_view label, const RestorePlan& plan);
  // UI thread: the labels of the windows there are now.
  std::vector<std::string> labels() const;

  // Internal to the Windows shell (UI thread).
  WindowEntry* entry(std::string_view label) const;
  std::shared_ptr<Window> handle(const std::string& label);
  void forget(const std::string& label);  // the window is being destroyed
  CommandChannel& channel() { return *channel_; }
  UiThread* ui() const { return context_.ui; }
  ICoreWebView2Environment* environment() const;  // null without one
  // A new-window request from a window without a new-window hook: a plain popup, as a browser
  // would open it.
  Result<std::shared_ptr<Window>> build_default_popup(
      std::shared_ptr<const WebViewEnvironment> environment);
  Result<std::shared_ptr<Window>> build_on_ui(WindowSpec spec);
  std::optional<CommandReply> run_shell_command(const PageCall& call);

 private:
  ShellContext& context_;
  WebEnvironment* environment_;
  std::unique_ptr<CommandChannel> channel_;
  WindowEntries<WindowEntry> entries_;
};

}  // namespace pravela::shell::windows
