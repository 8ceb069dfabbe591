// The bridge script of the main window, filled in with this build's addresses and version.
#pragma once

#include <string>

#include "config/site_addresses.hpp"
#include "pravela/shell/error.hpp"

namespace pravela::core {

// The embedded bridge script with its origins and version in place.
shell::Result<std::string> fill_bridge_script(const config::SiteAddresses& sites);

}  // namespace pravela::core
