// One built window as the registry keeps it: the top-level window, its web view once it is
// ready, the hooks of its settings (WindowSpec) and what the shell tracks about it. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "common/com_ptr.hpp"
#include "common/context.hpp"
#include "pravela/shell/plumbing/window_entries.hpp"
#include "pravela/shell/rules/navigation/crash_reload.hpp"
#include "pravela/shell/rules/navigation/navigation_policy.hpp"
#include "pravela/shell/rules/window/element_full_screen.hpp"
#include "pravela/shell/window.hpp"
#include "pravela/url/url.hpp"
#include "web/new_window_request.hpp"
#include "web/outage_glue.hpp"
#include "web/page_documents.hpp"
#include "web/webview2.hpp"

namespace pravela::shell::windows {

class WindowRegistry;

// The window's full screen (full_screen.hpp): what it covers, and what it gives back on leaving.
struct FullScreen {
  bool window = false;        // the window lies over its monitor, without its frame
  ElementFullScreen element;  // a page element's full screen
  bool restore_maximized = false;
  LONG_PTR saved_style = 0;
  WINDOWPLACEMENT saved_placement{};
};

struct WindowEntry {
  WindowRegistry* registry = nullptr;
  ShellContext* context = nullptr;
  std::string label;
  HWND window = nullptr;

  NavigationHook on_navigation;
  NewWindowHook on_new_window;
  DownloadHook on_download;
  TitleHook on_title;

  // Principal windows get the channel and their own page scripts; popups never do.
  bool channel_window = false;
  bool shell_handles_dropped_files = true;
  std::vector<std::string> scripts;
  std::optional<LogicalSize> min_inner_size;

  // The web view, once the runtime has made it; until then navigations wait here.
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  std::optional<url::Url> waiting_navigation;
  std::shared_ptr<NewWindowRequest> serving;  // a popup: the page's request its view answers
  std::string view_failure;                   // why the view could not be made

  // Navigation and the channel's view of documents.
  ApprovedAddress approved;
  bool load_pending = false;
  std::optional<url::Url> committed;
  PageDocuments documents;
  CrashReloadRule crash_reload;
  OutageTracking outage;

  bool webview_hidden = false;
  bool maximize_on_show = false;  // maximized while hidden: shown maximized
  std::optional<RgbaImage> overlay;
  CloseRequest close;
  FullScreen full_screen;
};

// The entry of a window of the registry (null when none).
WindowEntry* entry_of_window(HWND window);

// Makes the web view of an entry; the rest of the set-up happens when it is ready.
void start_view(WindowEntry& entry, ICoreWebView2Environment* environment);
// The view's size follows the window's client area.
void fit_view(WindowEntry& entry);
void focus_view(WindowEntry& entry);

// The window listener's events and the close request it may cancel are the shell's
// (send_window_event, request_close; pravela/shell/plumbing/window_entries.hpp).

}  // namespace pravela::shell::windows
