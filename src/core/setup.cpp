#include "core/setup.hpp"

#include <string>

#include "config/site_addresses.hpp"
#include "core/bridge_script.hpp"
#include "core/deep_links.hpp"
#include "core/initial_address.hpp"
#include "core/main_window.hpp"
#include "core/tray.hpp"

namespace pravela::core {

shell::Status setup(shell::App& app) {
  shell::Result<config::SiteAddresses> sites = config::site_addresses_from_config();
  if (!sites) return shell::failure_of(sites);

  url::Url initial = choose_initial_address(app, *sites);

  shell::Result<std::string> bridge_script = fill_bridge_script(*sites);
  if (!bridge_script) return shell::failure_of(bridge_script);

  // Started with the user's session, the panel waits behind the tray; that is all the login
  // option changes.
  FirstShow first_show = app.started_at_login() ? FirstShow::BehindTheTray : FirstShow::OnScreen;
  shell::Status main_window =
      build_main_window(app, initial, std::move(*bridge_script), *sites, first_show);
  if (!main_window) return main_window;

  subscribe_to_deep_links(app, sites->panel_url);

  return build_tray(app);
}

}  // namespace pravela::core
