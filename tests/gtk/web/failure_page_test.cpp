// The failure page of a principal window whose page could not be loaded: the program's own,
// in Portuguese, standing for an address the channel's table admits, and still without the
// channel or the window's page scripts; its button loads the failed address again.
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness.hpp"

namespace pravela::test {
namespace {

using nlohmann::json;

constexpr char kFailureTitle[] = "Não foi possível abrir o painel";
// A page the table does not trust is not the program's: its failure is not the panel's.
constexpr char kOtherFailureTitle[] = "Não foi possível abrir a página";

Response dropped() {
  Response response;
  response.drop_connection = true;
  return response;
}

Response page(std::string html) {
  Response response;
  response.body = std::move(html);
  return response;
}

std::string title_of(WebKitWebView* view) {
  const char* title = webkit_web_view_get_title(view);
  return title != nullptr ? title : "";
}

// A principal window on `address`, which the test serves dropped: its view, once the failure
// page shows.
WebKitWebView* window_on_failure_page(const std::string& label, const std::string& address,
                                      std::vector<std::string> scripts = {},
                                      const std::string& failure_title = kFailureTitle) {
  shell::WindowSpec spec;
  spec.label = label;
  spec.initial_url = *url::parse(address);
  spec.title = label;
  spec.shell_handles_dropped_files = false;
  spec.document_start_scripts = std::move(scripts);
  auto built = app().build_window(std::move(spec));
  EXPECT_TRUE(built) << (built ? "" : built.error().text);
  WebKitWebView* view = built ? view_titled(label) : nullptr;
  if (view == nullptr) return nullptr;
  EXPECT_TRUE(wait_until([&] { return title_of(view) == failure_title; }, 15000))
      << "title: " << title_of(view);
  return view;
}

// What a script of the failure page reaches: the channel, the window's page scripts, and a
// call through the channel that the table would admit from the address it stands for.
constexpr char kReach[] = R"(
  let call;
  try { call = await window.__pravelaHost.invoke('test.echo', {from: 'failure page'}); }
  catch (e) { call = e instanceof TypeError ? 'no channel' : String(e); }
  return { channel: typeof window.__pravelaHost, bridge: window.__bridgeRan === true,
           gates: Object.getOwnPropertyNames(window).filter(function (n) {
             return n.indexOf('__pravela_gate') === 0; }).length,
           call: call };)";

TEST(FailurePage, StandsForTheFailedAddressWithoutTheChannelAndItsButtonRetries) {
  const std::string address = origin_a().url("/outage.html");
  origin_a().serve("/outage.html", dropped());
  WebKitWebView* view = window_on_failure_page("outage", address, {"window.__bridgeRan = true;"});
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(wait_until([&] { return !webkit_web_view_is_loading(view); }));

  // The view stands for the failed address (a reload goes there) ...
  EXPECT_EQ(webkit_web_view_get_uri(view), address);
  // ... while the document is of no site's origin, says why, and offers only the retry.
  json seen = json::parse(evaluate(view,
                                   "({origin: location.origin, text: document.body.innerText,"
                                   " links: Array.from(document.links, a => a.href),"
                                   " scripts: document.scripts.length})"),
                          nullptr, false);
  ASSERT_FALSE(seen.is_discarded());
  std::cout << "[ figure ] failure page document: " << seen.dump() << std::endl;
  EXPECT_EQ(seen["origin"], "null");
  EXPECT_NE(seen["text"].get<std::string>().find("foi interrompida"), std::string::npos);
  EXPECT_NE(seen["text"].get<std::string>().find("Tentar novamente"), std::string::npos);
  EXPECT_EQ(seen["links"], json::array({address}));
  EXPECT_EQ(seen["scripts"], 0);

  json none = {{"channel", "undefined"}, {"bridge", false}, {"gates", 0}, {"call", "no channel"}};
  EXPECT_EQ(json::parse(call_async(view, kReach), nullptr, false), none);

  // The site is back: the button loads the address that failed, with the channel again.
  origin_a().serve("/outage.html", page("<!doctype html><title>back</title><p>back</p>"));
  int asked = origin_a().requests_for("/outage.html");
  evaluate(view, "document.querySelector('a').click(); 1");
  ASSERT_TRUE(wait_until([&] { return title_of(view) == "back"; }, 15000))
      << "title: " << title_of(view);
  EXPECT_EQ(origin_a().requests_for("/outage.html"), asked + 1);
  json back = {
      {"channel", "object"}, {"bridge", true}, {"gates", 0}, {"call", {{"from", "failure page"}}}};
  EXPECT_EQ(json::parse(call_async(view, kReach), nullptr, false), back);
}

TEST(FailurePage, APageTheTableDoesNotTrustIsNotCalledThePanel) {
  const std::string address = origin_b().url("/foreign-outage.html");
  origin_b().serve("/foreign-outage.html", dropped());
  WebKitWebView* view = window_on_failure_page("foreign-outage", address, {}, kOtherFailureTitle);
  ASSERT_NE(view, nullptr);
  std::string text = evaluate(view, "document.body.innerText");
  EXPECT_EQ(text.find("painel"), std::string::npos) << text;
}

TEST(FailurePage, ComesBackByItselfAfterAFewSeconds) {
  const std::string address = origin_a().url("/outage-timer.html");
  origin_a().serve("/outage-timer.html", dropped());
  WebKitWebView* view = window_on_failure_page("outage-timer", address);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(title_of(view), kFailureTitle);
  origin_a().serve("/outage-timer.html", page("<!doctype html><title>back</title>"));
  // The first retry comes after five seconds, with nothing else asking for it.
  EXPECT_TRUE(wait_until([&] { return title_of(view) == "back"; }, 15000))
      << "title: " << title_of(view);
}

}  // namespace
}  // namespace pravela::test
