#include "navigation/link_classification.hpp"
#include "navigation/window_opening.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace pravela::navigation {
namespace {

using enum LinkKind;

config::SiteAddresses sample_sites() {
  shell::Result<config::SiteAddresses> sites =
      config::make_site_addresses("https://pravela.test/panel", "https://backoffice.pravela.test");
  EXPECT_TRUE(sites.has_value());
  return *sites;
}

std::string name_of(LinkKind kind) {
  switch (kind) {
    case Here:
      return "Here";
    case ToBackoffice:
      return "ToBackoffice";
    case ToMain:
      return "ToMain";
    case Outside:
      return "Outside";
    case Blocked:
      return "Blocked";
  }
  return "?";
}

// One address under the four rule sets, in the order MainNavigation, MainNewWindow,
// BackofficeNavigation, BackofficeNewWindow.
struct Row {
  const char* address;
  std::array<LinkKind, 4> kinds;
};

constexpr std::array<LinkRules, 4> kRuleSets = {LinkRules::MainNavigation, LinkRules::MainNewWindow,
                                                LinkRules::BackofficeNavigation,
                                                LinkRules::BackofficeNewWindow};

TEST(ClassifyLink, EveryKindOfAddressUnderEveryRuleSet) {
  const Row rows[] = {
      // Pages that have no site of their own stay where they arose, whoever made them.
      {"about:blank", {Here, Here, Here, Here}},
      {"about:srcdoc", {Here, Here, Here, Here}},
      {"blob:https://pravela.test/5e1b-77", {Here, Here, Here, Here}},
      {"blob:https://elsewhere.test/5e1b-77", {Here, Here, Here, Here}},
      {"data:text/html,<h1>x</h1>", {Here, Blocked, Here, Blocked}},
      // The backoffice site, however its address is written.
      {"https://backoffice.pravela.test/", {ToBackoffice, ToBackoffice, Here, Here}},
      {"https://backoffice.pravela.test:443/clientes?x=1#y",
       {ToBackoffice, ToBackoffice, Here, Here}},
      {"https://BACKOFFICE.Pravela.TEST/clientes", {ToBackoffice, ToBackoffice, Here, Here}},
      {"https://user:secret@backoffice.pravela.test/", {ToBackoffice, ToBackoffice, Here, Here}},
      // Over http, or on another port, it is another origin.
      {"http://backoffice.pravela.test/", {Here, Outside, Outside, Outside}},
      {"https://backoffice.pravela.test:8443/", {Here, Outside, Outside, Outside}},
      // The panel site, at any path.
      {"https://pravela.test/panel", {Here, Here, ToMain, ToMain}},
      {"https://pravela.test/outra/coisa?q=1#frag", {Here, Here, ToMain, ToMain}},
      {"https://pravela.test:443/", {Here, Here, ToMain, ToMain}},
      {"http://pravela.test/panel", {Here, Outside, Outside, Outside}},
      {"https://other.pravela.test/", {Here, Outside, Outside, Outside}},
      // Popup sites and their subdomains at any depth, not their look-alikes.
      {"https://facebook.com/pravela", {Here, Here, Outside, Outside}},
      {"https://www.facebook.com/", {Here, Here, Outside, Outside}},
      {"https://a.b.m.facebook.com/", {Here, Here, Outside, Outside}},
      {"http://instagram.com/p/1", {Here, Here, Outside, Outside}},
      {"https://www.instagram.com/", {Here, Here, Outside, Outside}},
      {"https://evil-facebook.com/", {Here, Outside, Outside, Outside}},
      {"https://notfacebook.com/", {Here, Outside, Outside, Outside}},
      {"https://facebook.com.elsewhere.test/", {Here, Outside, Outside, Outside}},
      {"https://instagram.com.br/", {Here, Outside, Outside, Outside}},
      // Any other web page.
      {"https://elsewhere.test/artigo", {Here, Outside, Outside, Outside}},
      {"http://127.0.0.1:8080/", {Here, Outside, Outside, Outside}},
      // The system's handlers.
      {"mailto:contato@pravela.test", {Outside, Outside, Outside, Outside}},
      {"MAILTO:contato@pravela.test", {Outside, Outside, Outside, Outside}},
      {"tel:+551130000000", {Outside, Outside, Outside, Outside}},
      {"sms:+551130000000", {Outside, Outside, Outside, Outside}},
      {"whatsapp://send?phone=551130000000", {Outside, Outside, Outside, Outside}},
      {"mailto:suporte@pravela.test?subject=Oi&cc=a@pravela.test",
       {Outside, Outside, Outside, Outside}},
      // A mail address that names a local file to attach goes nowhere.
      {"mailto:suporte@pravela.test?attach=/etc/passwd", {Blocked, Blocked, Blocked, Blocked}},
      // Everything else goes nowhere.
      {"file:///etc/passwd", {Blocked, Blocked, Blocked, Blocked}},
      {"ftp://elsewhere.test/arquivo", {Blocked, Blocked, Blocked, Blocked}},
      {"ws://pravela.test/socket", {Blocked, Blocked, Blocked, Blocked}},
      {"wss://backoffice.pravela.test/socket", {Blocked, Blocked, Blocked, Blocked}},
      {"javascript:alert(1)", {Blocked, Blocked, Blocked, Blocked}},
      {"pravela://panel/pedidos", {Blocked, Blocked, Blocked, Blocked}},
      {"mailtox:someone", {Blocked, Blocked, Blocked, Blocked}},
      {"telx:1", {Blocked, Blocked, Blocked, Blocked}},
  };
  const config::SiteAddresses sites = sample_sites();
  for (const Row& row : rows) {
    std::optional<url::Url> target = url::parse(row.address);
    ASSERT_TRUE(target.has_value()) << row.address;
    for (std::size_t i = 0; i < kRuleSets.size(); ++i) {
      EXPECT_EQ(name_of(classify_link(kRuleSets[i], *target, sites)), name_of(row.kinds[i]))
          << row.address << " under rule set " << i;
    }
  }
}

TEST(ClassifyLink, OutsideSchemesAreExactlyTheFour) {
  for (const char* scheme : {"mailto", "tel", "sms", "whatsapp"}) {
    EXPECT_TRUE(is_outside_scheme(scheme)) << scheme;
  }
  for (const char* scheme : {"", "MAILTO", "mail", "mailto:", "telx", "http", "whatsapp "}) {
    EXPECT_FALSE(is_outside_scheme(scheme)) << scheme;
  }
}

TEST(WindowOpening, ScriptsOpenWindowsOnlyFromThePanelAndBackofficePages) {
  struct Case {
    const char* name;
    std::optional<const char*> requested_from;  // nullopt: nothing committed yet
    bool user_activated;
    bool may_open;
  };
  const Case cases[] = {
      {"panel page, by script", "https://pravela.test/panel/pedidos", false, true},
      {"backoffice page, by script", "https://backoffice.pravela.test/clientes", false, true},
      {"panel page, on a click", "https://pravela.test/panel", true, true},
      {"foreign page, by script", "https://elsewhere.test/artigo", false, false},
      {"foreign page, on a click", "https://elsewhere.test/artigo", true, true},
      {"popup site, by script", "https://facebook.com/login", false, false},
      {"popup site, on a click", "https://facebook.com/login", true, true},
      {"panel host over http, by script", "http://pravela.test/panel", false, false},
      {"panel host on another port, by script", "https://pravela.test:8443/panel", false, false},
      {"same site as the panel, by script", "https://other.pravela.test/", false, false},
      {"a blank popup, by script", "about:blank", false, false},
      {"a data document, by script", "data:text/html,x", false, false},
      {"nothing committed yet, by script", std::nullopt, false, false},
      {"nothing committed yet, on a click", std::nullopt, true, true},
  };
  const config::SiteAddresses sites = sample_sites();
  for (const Case& c : cases) {
    shell::NewWindowFeatures features;
    features.user_activated = c.user_activated;
    if (c.requested_from) {
      features.requested_from = url::parse(*c.requested_from);
      ASSERT_TRUE(features.requested_from.has_value()) << c.name;
    }
    EXPECT_EQ(may_open_window(features, sites), c.may_open) << c.name;
  }
}

}  // namespace
}  // namespace pravela::navigation
