// Site permissions: who may ask, what the question says, and the file of remembered answers.
#include <gtest/gtest.h>

#include <string>

#include "pravela/shell/rules/page/site_permissions.hpp"

namespace pravela::shell {
namespace {

// Checks the rules for site permissions from the asking page to the stored answer. The table built
// here holds grants for one command, and the same table decides which pages may ask at all. A
// verdict from it then goes, with the remembered answer if there is one, into the step to take and
// into the state a permission query reports, and the two must agree. The other tests cover the
// wording of the question and the JSON text of remembered answers, which must survive a parse, a
// change and a serialize, or be refused.
PermissionTable panel_table() {
  PermissionTable table;
  table.allowed["desktop.notify"].push_back(
      CommandGrant{.window = "main",
                   .webview = "main",
                   .page = *url::UrlPattern::parse("https://pravela.test/*")});
  table.allowed["desktop.notify"].push_back(
      CommandGrant{.window = "backoffice",
                   .webview = "backoffice",
                   .page = *url::UrlPattern::parse("https://backoffice.pravela.test/*")});
  // Both wildcards make this denial hold in every window. The blocked page also matches the main
  // window's allowed pattern, so it shows that a denial wins over a grant.
  table.denied["desktop.notify"].push_back(
      CommandGrant{.window = "*",
                   .webview = "*",
                   .page = *url::UrlPattern::parse("https://pravela.test/blocked")});
  return table;
}

// A grant ties a page to its window: the backoffice page passes in the backoffice window and fails
// in the main one. The scheme counts too, so the http panel is turned down although its host and
// path fit.
TEST(SitePermissions, OnlyTrustedPagesOfPrincipalWindowsMayAsk) {
  const PermissionTable table = panel_table();
  struct Case {
    const char* name;
    const char* window;
    const char* page;
    // Kept apart from the label because a label alone proves nothing: the last row has the main
    // window's label and a granted page, and is still refused since this is false.
    bool principal;
    bool may_ask;
  };
  const Case cases[] = {
      {"panel page", "main", "https://pravela.test/panel", true, true},
      {"backoffice page", "backoffice", "https://backoffice.pravela.test/x", true, true},
      {"backoffice site in the main window", "main", "https://backoffice.pravela.test/x", true,
       false},
      {"foreign page in the main window", "main", "https://example.test/", true, false},
      {"plain http panel", "main", "http://pravela.test/panel", true, false},
      {"a page the table denies", "main", "https://pravela.test/blocked", true, false},
      {"a popup on the panel's own site", "popup-1", "https://pravela.test/panel", false, false},
      {"a popup labelled like the main window", "main", "https://pravela.test/panel", false, false},
  };
  for (const Case& c : cases) {
    // The parsed page is dereferenced unchecked, so each page in the table must be a valid URL.
    EXPECT_EQ(may_ask_for_permissions(table, c.window, *url::parse(c.page), c.principal), c.may_ask)
        << c.name;
  }
}

// Two documents are judged, the one that asks and the top one of the view, and both must be
// granted pages. The site named is that of the asking document, whatever the top one is: a foreign
// frame inside the panel is named as foreign.test and refused.
TEST(SitePermissions, TheDocumentThatAsksIsJudgedAndNamed) {
  const PermissionTable table = panel_table();
  const std::optional<url::Url> panel = url::parse("https://pravela.test/panel/clients/5");
  const std::optional<url::Url> panel_frame = url::parse("https://pravela.test/panel/frame");
  const std::optional<url::Url> foreign = url::parse("https://foreign.test/frame-child");
  const std::optional<url::Url> office = url::parse("https://backoffice.pravela.test/x");
  // A data URL has an opaque origin, so there is no site to name and the expected site is empty.
  const std::optional<url::Url> opaque = url::parse("data:text/html,x");
  struct Case {
    const char* name;
    std::optional<url::Url> asking;
    std::optional<url::Url> top;
    const char* site;
    bool may_ask;
  };
  const Case cases[] = {
      {"the panel itself", panel, panel, "https://pravela.test", true},
      {"a same-origin frame of the panel", panel_frame, panel, "https://pravela.test", true},
      {"a foreign frame inside the panel", foreign, panel, "https://foreign.test", false},
      {"a backoffice frame inside the panel", office, panel, "https://backoffice.pravela.test",
       false},
      {"a panel frame inside a foreign page", panel, foreign, "https://pravela.test", false},
      {"a foreign page while the view already names the panel", foreign, panel,
       "https://foreign.test", false},
      {"nobody can be named", std::nullopt, panel, "", false},
      {"a document of no origin", opaque, panel, "", false},
      {"nothing committed", panel, std::nullopt, "https://pravela.test", false},
  };
  // Label and principal flag stay fixed at values that pass, so only the two documents decide each
  // row. With no top document the asker is still named but may not ask.
  for (const Case& c : cases) {
    PermissionAsker asker = permission_asker(table, "main", true, c.asking, c.top);
    EXPECT_EQ(asker.site, c.site) << c.name;
    EXPECT_EQ(asker.may_ask, c.may_ask) << c.name;
  }
  // The same documents as in the first row, now from a window that is not principal: the verdict
  // turns to false.
  EXPECT_FALSE(permission_asker(table, "popup-1", false, panel, panel).may_ask);
}

// The right to ask is looked at before the remembered answer: a stored Allow for the microphone
// still ends in Deny on a page that may not ask. Notifications never reach Ask here; with nothing
// remembered they are allowed where asking is allowed and denied elsewhere.
TEST(SitePermissions, AskOnceThenTheRememberedAnswerAndNeverAskForOthers) {
  using enum SitePermission;
  struct Case {
    const char* name;
    bool may_ask;
    SitePermission kind;
    std::optional<PermissionAnswer> remembered;
    PermissionStep step;
    PermissionState state;  // the permission query agrees with the step
  };
  const Case cases[] = {
      {"first time", true, Geolocation, std::nullopt, PermissionStep::Ask, PermissionState::Prompt},
      {"allowed before", true, Camera, PermissionAnswer::Allow, PermissionStep::Allow,
       PermissionState::Granted},
      {"denied before", true, ClipboardRead, PermissionAnswer::Deny, PermissionStep::Deny,
       PermissionState::Denied},
      {"other page", false, Geolocation, std::nullopt, PermissionStep::Deny,
       PermissionState::Denied},
      {"other page, even if allowed in the file", false, Microphone, PermissionAnswer::Allow,
       PermissionStep::Deny, PermissionState::Denied},
      {"notifications: the bridge's own answer", true, Notifications, std::nullopt,
       PermissionStep::Allow, PermissionState::Granted},
      {"notifications on other pages", false, Notifications, std::nullopt, PermissionStep::Deny,
       PermissionState::Denied},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(permission_step(c.may_ask, c.kind, c.remembered), c.step) << c.name;
    EXPECT_EQ(permission_state(c.may_ask, c.kind, c.remembered), c.state) << c.name;
  }
}

// The usual https site is shown by its host alone, while another scheme or port brings back the
// full site.
TEST(SitePermissions, TheQuestionNamesTheSiteAndWhatItWants) {
  PermissionQuestion question =
      permission_question(SitePermission::Geolocation, "https://pravela.test");
  EXPECT_EQ(question.text, "pravela.test quer saber a sua localização.");
  EXPECT_NE(question.kept.find("Permissões dos sites…"), std::string::npos);
  // A site that is not the usual https one is named in full, so it never passes for it.
  EXPECT_EQ(permission_question(SitePermission::Camera, "http://pravela.test:8080").text,
            "http://pravela.test:8080 quer usar a sua câmera.");
  EXPECT_EQ(question.allow_label, "Permitir");
  EXPECT_EQ(question.deny_label, "Bloquear");
  // This list is written by hand, so a new kind is only covered once it is added here. Each name
  // must lead back to its own kind, which fails if two kinds share a name.
  for (SitePermission kind :
       {SitePermission::Geolocation, SitePermission::Notifications, SitePermission::Camera,
        SitePermission::Microphone, SitePermission::CameraAndMicrophone,
        SitePermission::ClipboardRead, SitePermission::ScreenCapture,
        SitePermission::ProtectedMedia, SitePermission::DeviceList}) {
    EXPECT_EQ(permission_from_name(permission_name(kind)), kind) << permission_name(kind);
    EXPECT_FALSE(permission_wish(kind).empty()) << permission_name(kind);
  }
}

// The kind "teleport" matches no known permission, yet it has to come out of a second serialize
// unchanged, so that saving from here does not lose an answer.
TEST(SitePermissions, AnswersSurviveTheFileAndKindsOfANewerVersionAreKept) {
  auto read = RememberedPermissions::parse(R"({"version": 1, "sites": {
      "https://pravela.test": {"geolocation": "allow", "teleport": "deny"},
      "https://backoffice.pravela.test": {"camera": "deny"}}})");
  ASSERT_TRUE(read) << read.error().text;
  // Adds to a site that already has answers; the geolocation answer beside it must stay.
  read->remember("https://pravela.test", SitePermission::ClipboardRead, PermissionAnswer::Deny);
  auto again = RememberedPermissions::parse(read->serialize());
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_EQ(again->find("https://pravela.test", SitePermission::Geolocation),
            PermissionAnswer::Allow);
  EXPECT_EQ(again->find("https://pravela.test", SitePermission::ClipboardRead),
            PermissionAnswer::Deny);
  EXPECT_EQ(again->find("https://backoffice.pravela.test", SitePermission::Camera),
            PermissionAnswer::Deny);
  // A known site without an answer for this kind gives no value, just like an unknown site, and
  // not a Deny.
  EXPECT_EQ(again->find("https://backoffice.pravela.test", SitePermission::Geolocation),
            std::nullopt);
  EXPECT_EQ(again->find("https://other.test", SitePermission::Camera), std::nullopt);
  // The search includes the quotes and the one space after the colon, so it also depends on how
  // the serializer lays out its text.
  EXPECT_NE(again->serialize().find("\"teleport\": \"deny\""), std::string::npos);
}

// One bad part refuses the entire text, so no half-read set of answers is ever used. An unknown
// kind is tolerated, but an unknown answer such as "maybe", a value that is not a string, an empty
// site name, or a version that is missing or 2 is not.
TEST(SitePermissions, AFileThatDoesNotReadIsRefusedWhole) {
  const char* cases[] = {
      "",
      "not json",
      "[]",
      R"({"sites": {}})",
      R"({"version": 2, "sites": {}})",
      R"({"version": 1, "sites": []})",
      R"({"version": 1, "sites": {"https://pravela.test": "allow"}})",
      R"({"version": 1, "sites": {"https://pravela.test": {"camera": true}}})",
      R"({"version": 1, "sites": {"https://pravela.test": {"camera": "maybe"}}})",
      R"({"version": 1, "sites": {"": {"camera": "allow"}}})",
  };
  for (const char* text : cases) {
    auto read = RememberedPermissions::parse(text);
    // Must stop the test here, because the next line reads the error, which exists only when
    // parsing failed.
    ASSERT_FALSE(read) << text;
    EXPECT_FALSE(read.error().text.empty()) << text;
  }
}

}  // namespace
}  // namespace pravela::shell
