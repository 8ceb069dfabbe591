// A principal window whose page could not be loaded shows the program's own failure page and
// tries again; one whose site answered that it is down for a moment keeps that answer shown and
// tries again (lib/shell's outage rules decide what it says and when). The failure page is an
// about:blank document standing for the failed address: it never gets the channel.
#pragma once

#include <webkit2/webkit2.h>

#include "pravela/shell/rules/navigation/window_outage.hpp"

namespace pravela::shell::gtk {

struct WindowEntry;

// The shared outage rule of the window, and what carries its answers out here.
struct OutageTracking {
  WindowOutage rule;
  guint retry_source = 0;
  bool watching_network = false;
};

// Wiring, from the view's signal connection and its disconnection.
void watch_outages(WindowEntry& entry);
void forget_outages(WindowEntry& entry);

// What the window may not do while the failure page shows.
bool shows_failure_page(const WindowEntry& entry);

// Loads that leave the failure page: a navigation the view lets through, or the host's own load.
void note_navigation_action(WindowEntry& entry, const char* target);
void note_host_load(WindowEntry& entry);
// The main frame's answer, seen before its commit; at the commit, a passing server error of
// the program's own page is kept shown and retried.
void note_main_answer(WindowEntry& entry, WebKitURIRequest* request, WebKitURIResponse* response);
void note_committed(WindowEntry& entry, const char* address);

// A failed main-frame load: true when the failure page took it over (the engine shows nothing
// of its own then).
bool take_load_failure(WindowEntry& entry, const char* failing_uri, const GError* error);
bool take_certificate_failure(WindowEntry& entry, const char* failing_uri);

// The user brought the window back: an outage tries again at once.
void retry_outage_now(WindowEntry& entry, RetryTrigger trigger);

}  // namespace pravela::shell::gtk
