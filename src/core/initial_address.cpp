/*
 * Puts the launch URLs through the same target rules as links that arrive later, and falls back to
 * the panel URL when none qualifies.
 */
#include "core/initial_address.hpp"

#include <optional>
#include <vector>

#include "core/deep_link_target.hpp"

namespace pravela::core {

url::Url choose_initial_address(shell::App& app, const config::SiteAddresses& sites) {
  shell::Result<std::vector<url::Url>> launch_urls = app.launch_urls();
  if (launch_urls) {
    std::optional<url::Url> target = deep_link_target(*launch_urls, sites.panel_url);
    if (target) return *target;
  }
  return sites.panel_url;
}

}  // namespace pravela::core
