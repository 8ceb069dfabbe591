// One built window as the table keeps it: the GtkWindow, its web view, the hooks of its
// settings (WindowSpec) and what the shell tracks about it. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "common/context.hpp"
#include "common/gobject_ptr.hpp"
#include "pravela/shell/plumbing/window_entries.hpp"
#include "pravela/shell/rules/navigation/crash_reload.hpp"
#include "pravela/shell/rules/navigation/navigation_policy.hpp"
#include "pravela/shell/rules/page/asking_document.hpp"
#include "pravela/shell/window.hpp"
#include "pravela/url/url.hpp"
#include "web/outage.hpp"
#include "web/placement_tracker.hpp"

namespace pravela::shell::gtk {

class WindowTable;

// A page's new-window request while the hook decides it, owned by the `create` handler: the
// view built for it, which `create` returns to WebKit.
struct PopupRequest {
  WebKitWebView* built = nullptr;
};

// The shell's web-view environment of a new-window request: the requesting view, which the
// popup's view must be related to (that keeps `window.opener` and the handle the page holds),
// and the request while it is being decided.
class PopupOpener final : public WebViewEnvironment {
 public:
  PopupOpener(WebKitWebView* opener, PopupRequest* request)
      : opener_(ref_object(opener)), request_(request) {}
  WebKitWebView* opener() const { return opener_.get(); }
  // Null once the request is decided: a window built later with this opener serves no
  // request.
  PopupRequest* request() const { return request_; }
  void end_request() { request_ = nullptr; }

 private:
  GObjectPtr<WebKitWebView> opener_;
  PopupRequest* request_;
};

// Navigation: the hook's approval at the action, so the response stage does not ask again;
// whether a load is under way; the address of the document the view committed last, and whether
// a document of another origin is in its page (page_documents.hpp).
struct NavigationState {
  ApprovedAddress approved;
  bool load_pending = false;
  std::optional<url::Url> committed;
  OtherDocuments others = OtherDocuments::None;
};

// The window's permission questions (site_permission_requests.cpp).
struct OpenQuestions;

// A popup built for a page's request waits for ready-to-show: the requested geometry comes then.
struct PopupReadiness {
  bool serving_request = false;  // realized and announced at ready-to-show
  bool show_when_ready = false;
  bool ready_seen = false;
  // The opener's view size when the popup was built: `open()` without features reports it.
  LogicalSize opener_size;
};

// Reloading a page whose web process died: the rule, and the reload waiting out its gap.
struct CrashReload {
  CrashReloadRule rule;
  guint waiting_source = 0;
};

// The hooks of the window's settings; any of them may be empty.
struct WindowHooks {
  NavigationHook navigation;
  NewWindowHook new_window;
  DownloadHook download;
  TitleHook title;
};

// How the window stands on screen, as last seen or set.
struct ScreenState {
  bool iconified = false;
  bool view_hidden = false;          // the program hid the page, the window stays
  std::optional<RgbaImage> overlay;  // the taskbar overlay on the window's icon
};

struct WindowEntry {
  WindowTable* table = nullptr;
  ShellContext* context = nullptr;
  std::string label;
  WindowHooks hooks;

  // Principal windows get the channel and their own page scripts; popups never do.
  bool channel_window = false;
  bool handles_dropped_files = true;

  GObjectPtr<GtkWindow> window;   // our reference: valid until the entry is dropped
  WebKitWebView* view = nullptr;  // owned by the window

  NavigationState navigation;
  PopupReadiness popup;
  PlacementTracker tracker;
  CloseRequest close;
  ScreenState screen;
  CrashReload crash_reload;
  OutageTracking outage;
  std::shared_ptr<OpenQuestions> questions;  // made at the first question
};

// The entry a view or window belongs to (null when none); window_entry.cpp.
WindowEntry* entry_of_view(WebKitWebView* view);
WindowEntry* entry_of_window(GtkWindow* window);
void attach_entry(WindowEntry& entry);
void detach_entry(WindowEntry& entry);

// Signal wiring, one place per object: the web view's (navigation, new windows, title, loads,
// page calls; view_signals.cpp) and the window's (geometry, state, focus, close;
// window_signals.cpp).
void connect_view_signals(WindowEntry& entry);
void connect_window_signals(WindowEntry& entry);
void disconnect_signals(WindowEntry& entry);

// Showing and placing, shared by the handle and the signal handlers; window_showing.cpp.
int scale_of(const WindowEntry& entry);
void track_placement(WindowEntry& entry);  // reads the window now (it is on screen)
void move_to_tracked(WindowEntry& entry);  // before every show
void notify_placement(WindowEntry& entry);
// Shows the window (moving it to its tracked place first) and presents it.
void show_entry(WindowEntry& entry, const std::string& startup_id);
void focus_view(WindowEntry& entry);
// A timestamp the window manager accepts for presenting the window (the X server's time).
guint32 present_time(const WindowEntry& entry);

// The window listener's events and the close request it may cancel are the shell's
// (send_window_event, request_close; pravela/shell/plumbing/window_entries.hpp).

}  // namespace pravela::shell::gtk
