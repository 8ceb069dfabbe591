// A top-level navigation as WebView2 announces it (NavigationStarting, which frames never
// raise), carried into the shared navigation decision and its answer carried out. WebView2 has
// no response stage: a redirect starts the navigation again with IsRedirected, and that plays
// the part of the response.
#pragma once

#include "web/webview2.hpp"

#include "pravela/shell/rules/navigation/navigation_decision.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell::windows {

// Decides one NavigationStarting: puts Cancel when the page is to stay. Answers whether the
// navigation goes on.
bool decide_navigation(ICoreWebView2NavigationStartingEventArgs* args, ApprovedAddress& approved,
                       const NavigationHook& hook);

}  // namespace pravela::shell::windows
