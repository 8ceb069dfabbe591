// A window's outage through the events of its top-level loads: what shows, when the retry timer
// runs, and what a retry, the network's return or the window shown again loads.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/navigation/window_outage.hpp"

namespace pravela::shell {
namespace {

using std::chrono::seconds;
using Timer = OutageStep::Timer;

const std::string kPanel = "https://pravela.test/panel";
const auto kNow = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);

TEST(WindowOutage, AFailedLoadShowsThePageAndRetriesOnTheScheduleUntilACommit) {
  WindowOutage outage;
  outage.set_home(kPanel);
  OutageStep first = outage.load_failed(kPanel, LoadFailureKind::Refused, FailedPage::Program);
  EXPECT_EQ(first.timer, Timer::Start);
  EXPECT_EQ(first.delay, retry_delay(1));
  ASSERT_TRUE(first.failure_html);
  EXPECT_NE(first.failure_html->find("Não foi possível abrir o painel"), std::string::npos);
  EXPECT_TRUE(outage.shows_failure_page());
  // The failure page's own document commits: it stays the failure page.
  EXPECT_EQ(outage.committed("about:blank", FailedPage::Other, kNow).timer, Timer::Leave);
  EXPECT_TRUE(outage.shows_failure_page());

  EXPECT_EQ(outage.retry(RetryTrigger::Timer, false), kPanel);
  // A second trigger while the retry is under way would cancel it.
  EXPECT_EQ(outage.retry(RetryTrigger::WindowShown, true), std::nullopt);
  outage.navigation_allowed(kPanel);
  EXPECT_FALSE(outage.shows_failure_page());
  OutageStep second = outage.load_failed(kPanel, LoadFailureKind::TimedOut, FailedPage::Program);
  EXPECT_EQ(second.delay, retry_delay(2));
  EXPECT_EQ(outage.state().failures, 2u);

  ASSERT_EQ(outage.retry(RetryTrigger::NetworkBack, true), kPanel);
  outage.navigation_allowed(kPanel);
  EXPECT_EQ(outage.committed(kPanel, FailedPage::Program, kNow).timer, Timer::Stop);
  EXPECT_FALSE(outage.state().failed_address);
  EXPECT_EQ(outage.retry(RetryTrigger::WindowShown, true), std::nullopt);
}

TEST(WindowOutage, WhatAFailureShowsDependsOnItsKindAndAddress) {
  struct Case {
    const char* name;
    std::string address;
    LoadFailureKind kind;
    FailedPage whose;
    bool shown;
    const char* says;  // with a page shown
  };
  const std::vector<Case> cases = {
      {"panel refused", kPanel, LoadFailureKind::Refused, FailedPage::Program, true,
       "Não foi possível abrir o painel"},
      {"certificate", kPanel + "/x", LoadFailureKind::Certificate, FailedPage::Program, true,
       "Voltar ao painel"},
      {"foreign page", "https://example.org/", LoadFailureKind::NetworkDown, FailedPage::Other,
       true, "Não foi possível abrir a página"},
      {"cancelled", kPanel, LoadFailureKind::Cancelled, FailedPage::Program, false, ""},
      {"not a web address", "mailto:a@b.c", LoadFailureKind::Other, FailedPage::Program, false, ""},
      {"the program's blank page", "about:blank", LoadFailureKind::Refused, FailedPage::Program,
       false, ""},
  };
  for (const Case& c : cases) {
    WindowOutage outage;
    outage.set_home(kPanel);
    OutageStep step = outage.load_failed(c.address, c.kind, c.whose);
    EXPECT_EQ(step.failure_html.has_value(), c.shown) << c.name;
    EXPECT_EQ(outage.shows_failure_page(), c.shown) << c.name;
    EXPECT_EQ(step.timer, c.shown ? Timer::Start : Timer::Leave) << c.name;
    if (c.shown) {
      EXPECT_NE(step.failure_html->find(c.says), std::string::npos) << c.name;
    }
  }
}

TEST(WindowOutage, ACancelledLoadEndsTheRetryUnderWaySoTheNextTriggerRetries) {
  WindowOutage outage;
  ignore(outage.load_failed(kPanel, LoadFailureKind::Refused, FailedPage::Program));
  ASSERT_TRUE(outage.retry(RetryTrigger::Timer, true));
  EXPECT_FALSE(outage.retry(RetryTrigger::WindowShown, true));
  ignore(outage.load_failed(kPanel, LoadFailureKind::Cancelled, FailedPage::Program));
  EXPECT_EQ(outage.retry(RetryTrigger::WindowShown, true), kPanel);
}

TEST(WindowOutage, TheNetworksReturnRetriesOnlyWhenItIsReal) {
  WindowOutage outage;
  ignore(outage.load_failed(kPanel, LoadFailureKind::NetworkDown, FailedPage::Program));
  EXPECT_EQ(outage.retry(RetryTrigger::NetworkBack, false), std::nullopt);
  EXPECT_EQ(outage.retry(RetryTrigger::NetworkBack, true), kPanel);
}

TEST(WindowOutage, OnlyAWebAddressLeavesTheFailurePage) {
  WindowOutage outage;
  ignore(outage.load_failed(kPanel, LoadFailureKind::Refused, FailedPage::Program));
  outage.navigation_allowed("about:blank");  // the failure page's own load
  EXPECT_TRUE(outage.shows_failure_page());
  outage.navigation_allowed("https://pravela.test/other");
  EXPECT_FALSE(outage.shows_failure_page());
}

TEST(WindowOutage, TheHostsOwnLoadStopsTheRetryAndTheWindowShownDoesNotLoadOverIt) {
  WindowOutage outage;
  EXPECT_EQ(outage.host_load().timer, Timer::Leave);  // no outage: nothing to stop
  ignore(outage.load_failed(kPanel, LoadFailureKind::Refused, FailedPage::Program));
  EXPECT_EQ(outage.host_load().timer, Timer::Stop);
  EXPECT_FALSE(outage.shows_failure_page());
  EXPECT_EQ(outage.retry(RetryTrigger::WindowShown, true), std::nullopt);
}

TEST(WindowOutage, APassingServerErrorOfTheCommittedDocumentStaysShownAndIsRetried) {
  struct Case {
    const char* name;
    ServerAnswer answer;
    std::string committed;
    FailedPage whose;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"503 of the panel", {kPanel, 503, "GET", ""}, kPanel, FailedPage::Program, true},
      {"the view keeps the fragment",
       {kPanel, 502, "GET", ""},
       kPanel + "#a",
       FailedPage::Program,
       true},
      {"a form is never posted twice",
       {kPanel, 503, "POST", ""},
       kPanel,
       FailedPage::Program,
       false},
      {"a foreign page's error is its own",
       {kPanel, 503, "GET", ""},
       kPanel,
       FailedPage::Other,
       false},
      {"a page of the site", {kPanel, 404, "GET", ""}, kPanel, FailedPage::Program, false},
      {"the answer of a load stopped before its commit",
       {kPanel + "/old", 503, "GET", ""},
       kPanel,
       FailedPage::Program,
       false},
  };
  for (const Case& c : cases) {
    WindowOutage outage;
    outage.answer_arrived(c.answer);
    OutageStep step = outage.committed(c.committed, c.whose, kNow);
    EXPECT_EQ(step.keeps_server_answer, c.kept) << c.name;
    EXPECT_EQ(step.timer, c.kept ? Timer::Start : Timer::Stop) << c.name;
    EXPECT_FALSE(step.failure_html) << c.name;
    EXPECT_EQ(outage.retry(RetryTrigger::Timer, true),
              c.kept ? std::optional(c.committed) : std::nullopt)
        << c.name;
  }
}

TEST(WindowOutage, TheSitesRetryAfterLengthensTheWaitAndAnAnswerCountsForOneCommitOnly) {
  WindowOutage outage;
  outage.answer_arrived({kPanel, 503, "GET", "120"});
  OutageStep step = outage.committed(kPanel, FailedPage::Program, kNow);
  EXPECT_EQ(step.delay, seconds(120));
  // The next document came without an answer of its own (a same-site cache, say): it is fine.
  EXPECT_EQ(outage.committed(kPanel, FailedPage::Program, kNow).timer, Timer::Stop);
}

}  // namespace
}  // namespace pravela::shell
