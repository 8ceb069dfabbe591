// The failure page of a window whose page could not be loaded, and when it tries again.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "pravela/shell/rules/navigation/outage.hpp"
#include "pravela/shell/rules/navigation/retry_after.hpp"

namespace pravela::shell {
namespace {

using std::chrono::seconds;

// Sun, 06 Nov 1994 08:49:37 GMT
std::chrono::system_clock::time_point november_sixth() {
  using namespace std::chrono;
  return sys_days(year(1994) / November / 6) + hours(8) + minutes(49) + seconds(37);
}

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

TEST(ServerAnswer, OnlyAPassingServerErrorToTheProgramsOwnPageLoadedWithoutABodyIsRetried) {
  struct Case {
    int status;
    const char* method;
    FailedPage whose;
    bool retried;
  };
  const Case cases[] = {
      {500, "GET", FailedPage::Program, true},
      {502, "GET", FailedPage::Program, true},
      {503, "GET", FailedPage::Program, true},
      {504, "GET", FailedPage::Program, true},
      {200, "GET", FailedPage::Program, false},
      {404, "GET", FailedPage::Program, false},
      {501, "GET", FailedPage::Program, false},
      {505, "GET", FailedPage::Program, false},
      {429, "GET", FailedPage::Program, false},
      // A form is never posted twice.
      {503, "POST", FailedPage::Program, false},
      {503, "PUT", FailedPage::Program, false},
      {503, "", FailedPage::Program, false},
      // A page the panel led to is the other site's business.
      {503, "GET", FailedPage::Other, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(retries_server_answer(c.status, c.method, c.whose), c.retried)
        << c.status << " " << c.method << (c.whose == FailedPage::Other ? " other" : "");
  }
}

TEST(ServerAnswer, WaitsAsTheScheduleSaysOrLongerWhenTheSiteAsks) {
  struct Case {
    const char* name;
    unsigned failures;
    const char* retry_after;
    seconds delay;
  };
  const Case cases[] = {
      {"no Retry-After", 1, "", seconds(5)},
      {"no Retry-After, later", 3, "", seconds(20)},
      {"longer than the schedule", 1, "30", seconds(30)},
      {"shorter than the schedule", 3, "2", seconds(20)},
      {"zero", 1, "0", seconds(5)},
      {"a date", 1, "Sun, 06 Nov 1994 08:50:37 GMT", seconds(60)},
      {"a date already past", 2, "Sun, 06 Nov 1994 08:00:00 GMT", seconds(10)},
      {"a day ahead: an hour at most", 1, "86400", seconds(3600)},
      {"malformed", 1, "soon", seconds(5)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server_answer_delay(c.failures, c.retry_after, november_sixth()), c.delay) << c.name;
  }
}

TEST(RetryAfter, ReadsSecondsOrAnHttpDateAndNothingElse) {
  struct Case {
    const char* value;
    std::optional<seconds> wait;
  };
  const Case cases[] = {
      {"120", seconds(120)},
      {" 7 ", seconds(7)},
      {"0", seconds(0)},
      {"Sun, 06 Nov 1994 08:49:47 GMT", seconds(10)},
      {"Mon, 07 Nov 1994 08:49:37 GMT", seconds(86400)},
      {"Sun, 06 Nov 1994 08:49:37 GMT", seconds(0)},
      {"Sat, 05 Nov 1994 08:49:37 GMT", seconds(0)},  // already past
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"5s", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:47 UTC", std::nullopt},
      {"Sun, 31 Nov 1994 08:49:47 GMT", std::nullopt},
      {"Sun, 06 Foo 1994 08:49:47 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 25:49:47 GMT", std::nullopt},
      {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(retry_after_wait(c.value, november_sixth()), c.wait) << "\"" << c.value << "\"";
  }
}

}  // namespace
}  // namespace pravela::shell
