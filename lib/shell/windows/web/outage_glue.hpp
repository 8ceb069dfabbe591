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

struct OutageTracking {
  WindowOutage rule;
  // The top-level navigation under way, by id: NavigationCompleted names no address.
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

// The user brought the window back: an outage tries again at once.
void retry_outage_now(WindowEntry& entry, RetryTrigger trigger);
// The program loads an address into the window: the retry gives way to it.
void note_host_load(WindowEntry& entry);

}  // namespace pravela::shell::windows
