// Where an address that a page tries to reach ends up, decided before anything happens to it.
// Pure: a parsed URL and the fixed site addresses in, a kind out.
#pragma once

#include <string_view>

#include "config/site_addresses.hpp"
#include "pravela/url/url.hpp"

namespace pravela::navigation {

enum class LinkKind {
  Here,          // a navigation proceeds in its window; a new window becomes a popup
  ToBackoffice,  // shown in the backoffice window; the navigation or request is cancelled
  ToMain,        // shown in the main window; the navigation or request is cancelled
  Outside,       // handed to the system's handler for it; cancelled here
  Blocked,       // cancelled, and nothing else happens
};

// One rule set per window and hook.
enum class LinkRules { MainNavigation, MainNewWindow, BackofficeNavigation, BackofficeNewWindow };

LinkKind classify_link(LinkRules rules, const url::Url& target, const config::SiteAddresses& sites);

// Mail, telephone and messaging schemes, compared byte for byte (the parser lowercases them).
bool is_outside_scheme(std::string_view scheme);

// The host is one of the popup sites or a subdomain of one at any depth.
bool is_popup_site(const url::Url& target);

}  // namespace pravela::navigation
