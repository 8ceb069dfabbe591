// The fixed addresses of the two sites, parsed once at setup and copied into every hook and
// task that needs them.
#pragma once

#include <string_view>

#include "pravela/shell/error.hpp"
#include "pravela/url/url.hpp"

namespace pravela::config {

struct SiteAddresses {
  url::Url panel_url;
  url::Url backoffice_url;  // the backoffice origin text parsed: its href ends in "/"
  url::Origin panel_origin;
  url::Origin backoffice_origin;
};

// Parses both texts. Either one that is not an absolute https URL with a host is an error:
// there is no fallback address to fall back on.
shell::Result<SiteAddresses> make_site_addresses(std::string_view panel_url_text,
                                                 std::string_view backoffice_origin_text);

// The addresses of this build.
shell::Result<SiteAddresses> site_addresses_from_config();

}  // namespace pravela::config
