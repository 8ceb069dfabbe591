// One built window as the table keeps it: the top-level window, its web view once it is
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
#include "web/event_listeners.hpp"
#include "web/new_window_request.hpp"
#include "web/outage_glue.hpp"
#include "web/page_documents.hpp"
#include "web/webview2.hpp"

namespace pravela::shell::windows {

class WindowTable;

// The window's full screen (full_screen.hpp): what it covers, and what it gives back on leaving.
struct FullScreen {
  bool window = false;        // the window lies over its monitor, without its frame
  ElementFullScreen element;  // a page element's full screen
  bool restore_maximized = false;
  LONG_PTR saved_style = 0;
  WINDOWPLACEMENT saved_placement{};
};

// The hooks of the window's settings; any of them may be empty.
struct WindowHooks {
  NavigationHook navigation;
  NewWindowHook new_window;
  DownloadHook download;
  TitleHook title;
};

// The web view, once the runtime has made it; until then navigations wait here.
struct WebView {
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  EventListeners listeners;  // the view's and controller's handlers (view_events.hpp)
  std::optional<url::Url> waiting_navigation;
  std::shared_ptr<NewWindowRequest> serving;  // a popup: the page's request its view answers
  std::string failure;                        // why the view could not be made
};

// Navigation: the hook's approval at the start, so a redirect to the same address is not asked
// about again; whether a load is under way; the address of the document the view committed last,
// and the channel's view of documents.
struct NavigationState {
  ApprovedAddress approved;
  bool load_pending = false;
  std::optional<url::Url> committed;
  PageDocuments documents;
};

// How the window stands on screen, as last seen or set.
struct ScreenState {
  bool view_hidden = false;          // the program hid the page, the window stays
  bool maximize_on_show = false;     // maximized while hidden: shown maximized
  std::optional<RgbaImage> overlay;  // the taskbar overlay on the window's button
  std::optional<LogicalSize> min_inner_size;
};

// The window's timers: the one that brings a crashed page back after the shared rule's gap, and
// the outage page's next try.
inline constexpr UINT_PTR kCrashReloadTimer = 1;
inline constexpr UINT_PTR kOutageRetryTimer = 2;

// The window's permission questions (site_permission_requests.cpp).
struct OpenQuestions;

struct WindowEntry {
  WindowTable* table = nullptr;
  ShellContext* context = nullptr;
  std::string label;
  HWND window = nullptr;
  WindowHooks hooks;

  // Principal windows get the channel and their own page scripts; popups never do.
  bool channel_window = false;
  bool handles_dropped_files = true;
  std::vector<std::string> scripts;

  WebView web;
  NavigationState navigation;
  CrashReloadRule crash_reload;
  OutageTracking outage;
  ScreenState screen;
  CloseRequest close;
  FullScreen full_screen;
  std::shared_ptr<OpenQuestions> questions;  // made at the first question
};

// The entry of a window of the table (null when none).
WindowEntry* entry_of_window(HWND window);

// Makes the web view of an entry; the rest of the set-up happens when it is ready.
void start_view(WindowEntry& entry, ICoreWebView2Environment* environment);
// The view's size follows the window's client area.
void fit_view(WindowEntry& entry);
void focus_view(WindowEntry& entry);

// The window listener's events and the close request it may cancel are the shell's
// (send_window_event, request_close; pravela/shell/plumbing/window_entries.hpp).

}  // namespace pravela::shell::windows
