// Both builds derive their site names from the panel host; these tests pin the derivations and
// the origin forms the page scripts compare against location.origin.
#include <gtest/gtest.h>

#include <string>

#include "pravela/config/config.hpp"
#include "pravela/url/url.hpp"

namespace cfg = pravela::config;
namespace url = pravela::url;

namespace {

struct Expected {
  std::string_view panel_host;
  std::string_view backoffice_host;
  std::string_view identifier;
  std::string_view description;
};

Expected expected_for_this_build() {
  if (cfg::kFlavour == "product") {
    return {"pravela.com.br", "backoffice.pravela.com.br", "br.com.pravela.desktop",
            "O app de desktop da Pravela: o painel de pravela.com.br numa janela própria"};
  }
  return {"pravela.test", "backoffice.pravela.test", "test.pravela.desktop",
          "O app de desktop da Pravela: o painel de pravela.test numa janela própria"};
}

TEST(ConfigValues, SiteNamesAreDerivedFromThePanelHost) {
  const Expected expected = expected_for_this_build();
  EXPECT_EQ(cfg::kPanelHost, expected.panel_host);
  EXPECT_EQ(cfg::kBackofficeHost, expected.backoffice_host);
  EXPECT_EQ(cfg::kIdentifier, expected.identifier);
  EXPECT_EQ(cfg::kDescription, expected.description);
  EXPECT_EQ(cfg::kPanelUrl, "https://" + std::string(expected.panel_host) + "/panel");
  EXPECT_EQ(cfg::kBackofficeOrigin, "https://" + std::string(expected.backoffice_host));
  EXPECT_EQ(cfg::kPanelSitePattern, "https://" + std::string(expected.panel_host) + "/*");
  EXPECT_EQ(cfg::kBackofficeSitePattern, "https://" + std::string(expected.backoffice_host) + "/*");
}

// The version and package name come from the project's own declaration (the root
// CMakeLists.txt), which the generated header must follow rather than restate.
TEST(ConfigValues, IdentityIsOneVersionEverywhere) {
  EXPECT_EQ(cfg::kVersion, PRAVELA_PROJECT_VERSION);
  EXPECT_EQ(std::to_string(cfg::kVersionMajor) + "." + std::to_string(cfg::kVersionMinor) + "." +
                std::to_string(cfg::kVersionPatch),
            PRAVELA_PROJECT_VERSION);
  EXPECT_EQ(cfg::kPackageName, PRAVELA_PROJECT_NAME);
}

TEST(ConfigValues, OriginsSerializeWithoutSlashOrPort) {
  const auto panel = url::parse(cfg::kPanelUrl);
  const auto backoffice = url::parse(cfg::kBackofficeOrigin);
  ASSERT_TRUE(panel && backoffice);
  EXPECT_EQ(panel->scheme(), "https");
  EXPECT_EQ(panel->origin().serialize(), cfg::kPanelOrigin);
  EXPECT_EQ(panel->origin().serialize(), "https://" + std::string(cfg::kPanelHost));
  // The backoffice origin text round-trips through its origin, while the URL itself gains "/".
  EXPECT_EQ(backoffice->origin().serialize(), cfg::kBackofficeOrigin);
  EXPECT_EQ(backoffice->href(), std::string(cfg::kBackofficeOrigin) + "/");
  EXPECT_NE(panel->origin(), backoffice->origin());
}

}  // namespace
