// The hooks through which the main and backoffice windows decide where each address goes.
// They answer at once: whatever moves between the two windows runs later as a task.
#pragma once

#include "config/site_addresses.hpp"
#include "navigation/link_classification.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::navigation {

// A top-level navigation proceeds only when its address belongs where it arose.
shell::NavigationHook navigation_hook(shell::App& app, LinkRules rules,
                                      config::SiteAddresses sites);

// A request for a new window is served by a popup, or denied and the address sent on.
shell::NewWindowHook new_window_hook(shell::App& app, LinkRules rules, config::SiteAddresses sites);

}  // namespace pravela::navigation
