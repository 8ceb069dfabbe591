// The site settings window's view of the kept answers: what it lists, and changing or
// forgetting one as the next request and the file see it.
#include <gtest/gtest.h>

#include <vector>

#include "pravela/shell/rules/page/site_permissions.hpp"

namespace pravela::shell {
namespace {

TEST(SiteSettings, ListsKnownKindsBySiteAndKeepsTheOthersInTheFile) {
  auto read = RememberedPermissions::parse(R"({"version": 1, "sites": {
      "https://pravela.test": {"camera": "deny", "geolocation": "allow", "teleport": "allow"},
      "https://backoffice.pravela.test": {"clipboard-read": "deny"}}})");
  ASSERT_TRUE(read) << read.error().text;
  const std::vector<SiteSetting> expected{
      {"https://backoffice.pravela.test", SitePermission::ClipboardRead, PermissionAnswer::Deny},
      {"https://pravela.test", SitePermission::Geolocation, PermissionAnswer::Allow},
      {"https://pravela.test", SitePermission::Camera, PermissionAnswer::Deny},
  };
  EXPECT_EQ(read->settings(), expected);

  // Forgetting what the window lists leaves the kind it cannot show in the file.
  for (const SiteSetting& setting : expected) EXPECT_TRUE(read->forget(setting.site, setting.kind));
  EXPECT_TRUE(read->settings().empty());
  EXPECT_NE(read->serialize().find("teleport"), std::string::npos);
}

TEST(SiteSettings, AChangedOrForgottenAnswerIsWhatTheNextRequestFinds) {
  RememberedPermissions kept;
  kept.remember("https://pravela.test", SitePermission::Camera, PermissionAnswer::Deny);
  kept.remember("https://pravela.test", SitePermission::Camera, PermissionAnswer::Allow);
  EXPECT_EQ(permission_step(true, SitePermission::Camera,
                            kept.find("https://pravela.test", SitePermission::Camera)),
            PermissionStep::Allow);

  EXPECT_TRUE(kept.forget("https://pravela.test", SitePermission::Camera));
  EXPECT_FALSE(kept.forget("https://pravela.test", SitePermission::Camera));
  EXPECT_FALSE(kept.forget("https://other.test", SitePermission::Camera));
  EXPECT_EQ(permission_state(true, SitePermission::Camera,
                             kept.find("https://pravela.test", SitePermission::Camera)),
            PermissionState::Prompt);
  // The last answer of a site takes the site out of the file.
  EXPECT_EQ(kept.serialize().find("pravela.test"), std::string::npos);
}

TEST(SiteSettings, SitesAreNamedByTheirHostOnlyWhereThatIsUnambiguous) {
  const struct {
    const char* site;
    const char* label;
  } cases[] = {
      {"https://pravela.com.br", "pravela.com.br"},
      {"https://pravela.com.br:8443", "https://pravela.com.br:8443"},
      {"http://pravela.com.br", "http://pravela.com.br"},
      {"https://[::1]", "[::1]"},
      {"not a site", "not a site"},
  };
  for (const auto& row : cases) EXPECT_EQ(site_label(row.site), row.label) << row.site;
}

}  // namespace
}  // namespace pravela::shell
