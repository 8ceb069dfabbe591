// A principal window whose page could not be loaded shows the program's own failure page and
// tries again, as the shared outage rule (WindowOutage) says: WebView2's failed top-level
// navigations and commits are mapped in, and its answers carried out with NavigateToString, a
// window timer and Navigate. The failure page is an about:blank document: it never gets the
// channel.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include "pravela/shell/rules/navigation/window_outage.hpp"

#include "web/webview2.hpp"

namespace pravela::shell::windows {

struct WindowEntry;
class WindowTable;

struct OutageTracking {
  WindowOutage rule;
  // The top-level navigation under way, by id, until it commits: NavigationCompleted names no
  // address, and a response names no navigation.
  std::optional<std::pair<UINT64, std::string>> navigation;
};

// The view's navigations, for principal windows; listened to after the navigation decision's own
// handler (view_setup.cpp), so that a navigation it cancelled is not taken for one that leaves
// the failure page.
void outage_on_navigation_starting(WindowEntry& entry,
                                   ICoreWebView2NavigationStartingEventArgs* args);
void outage_on_content_loading(WindowEntry& entry, ICoreWebView2ContentLoadingEventArgs* args);
void outage_on_navigation_completed(WindowEntry& entry,
                                    ICoreWebView2NavigationCompletedEventArgs* args);
// Every response the view gets; the one to the top-level navigation under way, before its commit,
// is the site's answer the outage rule judges (a 503 with its Retry-After, say).
void outage_on_response_received(WindowEntry& entry,
                                 ICoreWebView2WebResourceResponseReceivedEventArgs* args);

// The user brought the window back, or the network came back: an outage tries again at once.
void retry_outage_now(WindowEntry& entry, RetryTrigger trigger);
// The same for every window there is.
void retry_every_outage(WindowTable& table, RetryTrigger trigger);
// The program loads an address into the window: the retry gives way to it.
void note_host_load(WindowEntry& entry);

}  // namespace pravela::shell::windows
