// Addresses the system would open: WebView2 hands a scheme it cannot show (ms-settings:,
// search-ms:, mailto:…) to the system itself, from a redirect, a frame or a popup as much as from
// a link. None reaches the system that way: the runtime's own launch is always cancelled, frames
// never leave for such a scheme, and the address goes where a top-level link to it goes (the
// window's navigation hook, the program's rule for outside addresses).
#pragma once

#include "web/webview2.hpp"

namespace pravela::shell::windows {

struct WindowEntry;

// FrameNavigationStarting and LaunchingExternalUriScheme (view_setup.cpp's table), and what a
// window that is gone answers: no frame leaves, nothing is launched. A runtime older than the
// launch event asks the user itself before it launches anything.
void on_frame_navigation_starting(WindowEntry& entry,
                                  ICoreWebView2NavigationStartingEventArgs* args);
void on_frame_navigation_gone(ICoreWebView2NavigationStartingEventArgs* args);
void on_launching_external_scheme(WindowEntry& entry,
                                  ICoreWebView2LaunchingExternalUriSchemeEventArgs* args);
void on_launching_gone(ICoreWebView2LaunchingExternalUriSchemeEventArgs* args);

}  // namespace pravela::shell::windows
