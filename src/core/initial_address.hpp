// Where the main window starts.
#pragma once

#include "config/site_addresses.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/url/url.hpp"

namespace pravela::core {

// The page a deep link on the command line leads to, else the panel URL. The deep-link
// component failing to list the launch URLs counts as there being none.
url::Url choose_initial_address(shell::App& app, const config::SiteAddresses& sites);

}  // namespace pravela::core
