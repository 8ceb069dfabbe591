// Whether a page may have a new window at all, before its address is routed anywhere.
#pragma once

#include "config/site_addresses.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::navigation {

// The panel's and the backoffice's own pages may open windows from their scripts (a window
// opened after an awaited call, say), as they always could. Any other page, in a principal
// window or in a popup, gets one only on the user's own action, as in browsers: a foreign page
// must not fill the desktop with windows, or the default browser with tabs, from a loop.
bool may_open_window(const shell::NewWindowFeatures& features, const config::SiteAddresses& sites);

}  // namespace pravela::navigation
