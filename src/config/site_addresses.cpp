/*
 * Turns the two configured address texts into parsed URLs and their origins, or into one error
 * that says which text was refused. Both go through the same check, the panel first, so when both
 * are bad only the panel is reported.
 */
#include "config/site_addresses.hpp"

#include <optional>
#include <string>

#include "pravela/config/config.hpp"

namespace pravela::config {
namespace {

// `what` only labels the error message; it plays no part in the check.
shell::Result<url::Url> parse_site_address(std::string_view what, std::string_view text) {
  std::optional<url::Url> parsed = url::parse(text);
  if (!parsed) {
    return shell::fail(std::string(what) + " is not a valid URL: " + std::string(text));
  }
  // Everything downstream compares https origins; another scheme here is a broken build.
  if (parsed->scheme() != "https" || !parsed->has_host()) {
    return shell::fail(std::string(what) + " is not an https address: " + std::string(text));
  }
  return *parsed;
}

}  // namespace

shell::Result<SiteAddresses> make_site_addresses(std::string_view panel_url_text,
                                                 std::string_view backoffice_origin_text) {
  shell::Result<url::Url> panel = parse_site_address("panel URL", panel_url_text);
  if (!panel) return shell::failure_of(panel);
  shell::Result<url::Url> backoffice =
      parse_site_address("backoffice origin", backoffice_origin_text);
  if (!backoffice) return shell::failure_of(backoffice);

  SiteAddresses sites;
  // Both origins are taken before the URLs are moved out below; read afterwards, they would come
  // from moved-from objects.
  sites.panel_origin = panel->origin();
  sites.backoffice_origin = backoffice->origin();
  sites.panel_url = std::move(*panel);
  sites.backoffice_url = std::move(*backoffice);
  return sites;
}

shell::Result<SiteAddresses> site_addresses_from_config() {
  return make_site_addresses(kPanelUrl, kBackofficeOrigin);
}

}  // namespace pravela::config
