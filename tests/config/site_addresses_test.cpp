#include "config/site_addresses.hpp"

#include <gtest/gtest.h>

#include "pravela/config/config.hpp"

namespace pravela::config {
namespace {

TEST(SiteAddresses, ThisBuildsAddresses) {
  shell::Result<SiteAddresses> sites = site_addresses_from_config();
  ASSERT_TRUE(sites.has_value()) << sites.error().text;
  EXPECT_EQ(sites->panel_url.href(), config::kPanelUrl);
  // The origin text has no path: parsed, it gains the root path's slash.
  EXPECT_EQ(sites->backoffice_url.href(), std::string(config::kBackofficeOrigin) + "/");
  // Pages compare these serializations with location.origin: no slash, no default port.
  EXPECT_EQ(sites->panel_origin.serialize(), config::kPanelOrigin);
  EXPECT_EQ(sites->backoffice_origin.serialize(), config::kBackofficeOrigin);
  EXPECT_FALSE(sites->panel_origin == sites->backoffice_origin);
}

TEST(SiteAddresses, RefusesTextsThatAreNoHttpsAddress) {
  struct Case {
    const char* panel;
    const char* backoffice;
    const char* named;  // the error names the faulty text
  };
  const Case cases[] = {
      {"not a url", "https://backoffice.pravela.test", "not a url"},
      {"https://pravela.test/panel", "https://[::1", "https://[::1"},
      {"http://pravela.test/panel", "https://backoffice.pravela.test", "http://pravela.test/panel"},
      {"https://pravela.test/panel", "mailto:office@pravela.test", "mailto:office@pravela.test"},
      {"", "https://backoffice.pravela.test", "panel URL"},
  };
  for (const Case& c : cases) {
    shell::Result<SiteAddresses> sites = make_site_addresses(c.panel, c.backoffice);
    ASSERT_FALSE(sites.has_value()) << c.panel << " " << c.backoffice;
    EXPECT_NE(sites.error().text.find(c.named), std::string::npos) << sites.error().text;
  }
}

TEST(SiteAddresses, KeepsANonDefaultPortInTheOrigin) {
  shell::Result<SiteAddresses> sites =
      make_site_addresses("https://Pravela.TEST:8443/panel", "https://backoffice.pravela.test:443");
  ASSERT_TRUE(sites.has_value());
  EXPECT_EQ(sites->panel_origin.serialize(), "https://pravela.test:8443");
  EXPECT_EQ(sites->backoffice_origin.serialize(), "https://backoffice.pravela.test");
}

}  // namespace
}  // namespace pravela::config
