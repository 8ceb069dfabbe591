// The failure page of a window whose page could not be loaded, and when it tries again.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pravela/shell/outage.hpp"

namespace pravela::shell {
namespace {

using std::chrono::seconds;

TEST(FailurePage, EachFailureSaysWhyAndOnlyACancelledLoadShowsNothing) {
  struct Case {
    const char* name;
    LoadFailureKind kind;
    const char* reason_has;
  };
  const Case cases[] = {
      {"refused", LoadFailureKind::Refused, "recusou a conexão"},
      {"name", LoadFailureKind::NameNotResolved, "não foi encontrado"},
      {"timeout", LoadFailureKind::TimedOut, "demorou demais"},
      {"no network", LoadFailureKind::NetworkDown, "Sem conexão com a internet"},
      {"lost", LoadFailureKind::ConnectionLost, "foi interrompida"},
      {"certificate", LoadFailureKind::Certificate, "certificado do site não é válido"},
      {"other", LoadFailureKind::Other, "erro de rede"},
  };
  for (const Case& c : cases) {
    auto page = failure_page(c.kind, "pravela.test", FailedPage::Program);
    ASSERT_TRUE(page) << c.name;
    EXPECT_NE(page->reason.find(c.reason_has), std::string::npos) << c.name << ": " << page->reason;
    EXPECT_EQ(page->retry_label, "Tentar novamente") << c.name;
  }
  EXPECT_FALSE(failure_page(LoadFailureKind::Cancelled, "pravela.test", FailedPage::Program));
}

TEST(FailurePage, OnlyTheProgramsOwnPageIsCalledThePanel) {
  struct Case {
    const char* name;
    LoadFailureKind kind;
    FailedPage whose;
    const char* heading;
    const char* reason_has;
  };
  const Case cases[] = {
      {"panel down", LoadFailureKind::Refused, FailedPage::Program,
       "Não foi possível abrir o painel", "recusou"},
      {"panel certificate", LoadFailureKind::Certificate, FailedPage::Program,
       "A conexão com o painel não é segura", "o painel não será aberto"},
      {"a foreign page down", LoadFailureKind::ConnectionLost, FailedPage::Other,
       "Não foi possível abrir a página", "interrompida"},
      {"a foreign page's certificate", LoadFailureKind::Certificate, FailedPage::Other,
       "A conexão com a página não é segura", "a página não será aberta"},
  };
  for (const Case& c : cases) {
    auto page = failure_page(c.kind, "x.test", c.whose);
    ASSERT_TRUE(page) << c.name;
    EXPECT_EQ(page->heading, c.heading) << c.name;
    EXPECT_EQ(page->title, c.heading) << c.name;
    EXPECT_NE(page->reason.find(c.reason_has), std::string::npos) << c.name << ": " << page->reason;
    if (c.whose == FailedPage::Other) {
      EXPECT_EQ(page->reason.find("painel"), std::string::npos) << c.name << ": " << page->reason;
    }
  }
}

TEST(FailurePage, TheDocumentRunsNothingAndCarriesNoMarkupFromTheAddressOrSite) {
  auto page = failure_page(LoadFailureKind::Refused, "<b>evil</b>", FailedPage::Other);
  ASSERT_TRUE(page);
  std::string html =
      failure_page_html(*page, "https://pravela.test/a?x=\"><script>alert(1)</script>&y='z'");
  EXPECT_EQ(html.find("<script"), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"https://pravela.test/a?x=&quot;&gt;&lt;script&gt;"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("&#39;z&#39;"), std::string::npos) << html;
  EXPECT_NE(html.find("default-src 'none'"), std::string::npos) << html;
  EXPECT_NE(html.find(">Tentar novamente</a>"), std::string::npos) << html;
}

TEST(FailurePage, AnyPageButTheHomeOffersTheWayBackToIt) {
  const std::optional<std::string> home = "https://pravela.test/panel";
  struct Case {
    const char* name;
    const char* failed;
    std::optional<std::string> home;
    std::optional<std::string> back;
  };
  const Case cases[] = {
      {"a foreign page", "https://other.test/ajuda", home, home},
      {"another panel page", "https://pravela.test/panel/a", home, home},
      {"the home itself", "https://pravela.test/panel", home, std::nullopt},
      {"the home at a fragment", "https://pravela.test/panel#inbox", home, std::nullopt},
      {"the home written otherwise", "HTTPS://Pravela.test:443/panel", home, std::nullopt},
      {"a window without a home", "https://other.test/ajuda", std::nullopt, std::nullopt},
      {"a home that is no address", "https://other.test/ajuda", "not an address", std::nullopt},
      {"a home with a fragment leads to its page", "https://other.test/",
       "https://pravela.test/p#x", "https://pravela.test/p"},
  };
  for (const Case& c : cases) EXPECT_EQ(way_back(c.failed, c.home), c.back) << c.name;
}

TEST(FailurePage, TheWayBackIsALinkBesideTheRetryOnlyWhenOffered) {
  auto page = failure_page(LoadFailureKind::Refused, "other.test", FailedPage::Other);
  ASSERT_TRUE(page);
  const std::string failed = "https://other.test/ajuda";
  EXPECT_EQ(failure_page_html(*page, failed).find("Voltar ao painel"), std::string::npos);
  page->way_back = "https://pravela.test/panel?a=1&b=\"2\"";
  std::string html = failure_page_html(*page, failed);
  std::size_t retry = html.find(">Tentar novamente</a>");
  std::size_t back = html.find(
      "<a class=\"back\" href=\"https://pravela.test/panel?a=1&amp;b=&quot;2&quot;\">"
      "Voltar ao painel</a>");
  ASSERT_NE(back, std::string::npos) << html;
  EXPECT_LT(retry, back) << "the retry stays the first control";
  EXPECT_EQ(html.find("<script"), std::string::npos) << html;
}

TEST(Retry, WaitsAFewSecondsThenLongerUpToAMinute) {
  const std::pair<unsigned, seconds> cases[] = {
      {0, seconds(5)},  {1, seconds(5)},  {2, seconds(10)}, {3, seconds(20)},
      {4, seconds(40)}, {5, seconds(60)}, {6, seconds(60)}, {4000000000u, seconds(60)},
  };
  for (auto [failures, delay] : cases) EXPECT_EQ(retry_delay(failures), delay) << failures;
}

TEST(Retry, ComesOnlyWhileTheFailurePageShowsAndNoRetryIsUnderWay) {
  const OutageState failing{.failed_address = "https://pravela.test/painel", .failures = 2};
  OutageState loading = failing;
  loading.retry_loading = true;
  const OutageState fine{};
  struct Case {
    const char* name;
    const OutageState& state;
    RetryTrigger trigger;
    bool network;
    bool retry;
  };
  const Case cases[] = {
      {"timer", failing, RetryTrigger::Timer, false, true},
      {"shown", failing, RetryTrigger::WindowShown, false, true},
      {"network back", failing, RetryTrigger::NetworkBack, true, true},
      {"network still away", failing, RetryTrigger::NetworkBack, false, false},
      {"retry under way", loading, RetryTrigger::WindowShown, true, false},
      {"retry under way, timer", loading, RetryTrigger::Timer, true, false},
      {"no outage, shown", fine, RetryTrigger::WindowShown, true, false},
      {"no outage, network", fine, RetryTrigger::NetworkBack, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(retry_now(c.state, c.trigger, c.network), c.retry) << c.name;
  }
}

}  // namespace
}  // namespace pravela::shell
