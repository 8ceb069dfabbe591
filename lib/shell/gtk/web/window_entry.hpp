// One built window as the registry keeps it: the GtkWindow, its web view, the hooks of its
// settings (WindowSpec) and what the shell tracks about it. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "common/context.hpp"
#include "common/gobject_ptr.hpp"
#include "pravela/shell/window.hpp"
#include "pravela/url/url.hpp"

namespace pravela::shell::gtk {

class WindowRegistry;

// The environment a new-window request carries: the requesting view, which the popup's view
// must be related to (that keeps `window.opener` and the handle the page holds).
class ViewEnvironment final : public WebViewEnvironment {
 public:
  explicit ViewEnvironment(WebKitWebView* opener) : opener_(ref_object(opener)) {}
  WebKitWebView* opener() const { return opener_.get(); }

  // Set while the request is being decided: the view built for it, which `create` returns.
  mutable WebKitWebView* built_for_request = nullptr;
  mutable bool deciding = false;

 private:
  GObjectPtr<WebKitWebView> opener_;
};

struct WindowEntry {
  WindowRegistry* registry = nullptr;
  ShellContext* context = nullptr;
  std::string label;

  NavigationHook on_navigation;
  NewWindowHook on_new_window;
  DownloadHook on_download;
  TitleHook on_title;

  // Principal windows get the channel and their own page scripts; popups never do.
  bool channel_window = false;
  bool handles_dropped_files = true;

  GObjectPtr<GtkWindow> window;   // our reference: valid until the entry is dropped
  WebKitWebView* view = nullptr;  // owned by the window

  // Navigation: an address the hook already let through at the action stage, so the response
  // stage does not ask again; the address of the document the view committed last.
  std::optional<std::string> approved_address;
  bool load_pending = false;
  std::optional<url::Url> committed;

  // A popup waits for ready-to-show: the requested geometry comes then.
  bool serving_request = false;  // realized and announced at ready-to-show
  bool show_when_ready = false;
  bool ready_seen = false;
  // The opener's view size when the popup was built: `open()` without features reports it.
  int opener_width = -1;
  int opener_height = -1;

  // Placement as tracked while on screen (physical pixels): `placement` holds what a restore
  // needs (the size and position outside maximize), `last_*` what the window last had.
  TrackedPlacement placement;
  bool position_known = false;
  PhysicalPosition last_position;
  PhysicalSize last_size;
  bool iconified = false;
  bool webview_hidden = false;

  // Close request in progress: the listener may cancel it.
  bool close_cancelled = false;
  bool close_pending = false;

  std::optional<RgbaImage> overlay;
  gint64 last_crash_reload = 0;  // monotonic microseconds

  // Geometry of the last configure, to tell a resize from a move.
  int last_width = -1;
  int last_height = -1;
};

// The entry a view or window belongs to (null when none).
WindowEntry* entry_of_view(WebKitWebView* view);
WindowEntry* entry_of_window(GtkWindow* window);
void attach_entry(WindowEntry& entry);
void detach_entry(WindowEntry& entry);

// Signal wiring, one place per object: the web view's (navigation, new windows, title, loads,
// page calls) and the window's (geometry, state, focus, close).
void connect_view_signals(WindowEntry& entry);
void connect_window_signals(WindowEntry& entry);
void disconnect_signals(WindowEntry& entry);

// Geometry helpers shared by the handle and the signal handlers.
int scale_of(const WindowEntry& entry);
void track_placement(WindowEntry& entry);  // reads the window now (it is on screen)
void move_to_tracked(WindowEntry& entry);  // before every show
void notify_placement(WindowEntry& entry);

// Shows the window (moving it to its tracked place first) and presents it.
void show_entry(WindowEntry& entry, const std::string& startup_id);
void focus_view(WindowEntry& entry);
// A timestamp the window manager accepts for presenting the window (the X server's time).
guint32 present_time(const WindowEntry& entry);

// The window listener with one event; returns whether a close was cancelled.
void send_window_event(WindowEntry& entry, WindowEventKind kind);

}  // namespace pravela::shell::gtk
