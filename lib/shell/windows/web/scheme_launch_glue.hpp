// Addresses the system would open: WebView2 hands a scheme it cannot show (ms-settings:,
// search-ms:, mailto:…) to the system itself, from a redirect, a frame or a popup as much as from
// a link. None reaches the system that way: the runtime's own launch is always cancelled, frames
// never leave for such a scheme, and the address goes where a top-level link to it goes (the
// window's navigation hook, the program's rule for outside addresses).
#pragma once

namespace pravela::shell::windows {

struct WindowEntry;

// Listens to the view's LaunchingExternalUriScheme and FrameNavigationStarting.
void watch_scheme_launches(WindowEntry& entry);

}  // namespace pravela::shell::windows
