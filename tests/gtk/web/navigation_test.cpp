// Smoke tests of the web side of the GTK shell against the real thing: navigation. WebKitGTK pages
// served from loopback, under Xvfb with openbox and a private session bus (with-desktop.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.hpp"

namespace pravela::test {
namespace {

TEST(Navigation, ACancelledNavigationLeavesThePageAndFramesAreNotRouted) {
  origin_a().serve("/nav.html",
                   page("<!doctype html><a id=\"away\" href=\"/routed-link.html\">x</a>"
                        "<a id=\"next\" href=\"/nav-next.html\">y</a>"
                        "<iframe src=\"/routed-frame.html\"></iframe>"));
  origin_a().serve("/routed-frame.html", page("<!doctype html><p id=\"f\">frame</p>"));
  origin_a().serve("/routed-link.html", page("<!doctype html><p>should not load</p>"));
  origin_a().serve("/routed-script.html", page("<!doctype html><p>should not show</p>"));
  origin_a().serve("/nav-next.html", page("<!doctype html><p>next</p>"));
  std::vector<std::string> asked;
  shell::WindowSpec spec = principal("nav", origin_a().url("/nav.html"));
  spec.on_navigation = [&asked](const url::Url& target) {
    asked.push_back(target.href());
    bool routed = target.pathname().rfind("/routed", 0) == 0 || target.scheme() == "mailto";
    return routed ? shell::NavigationAnswer::Cancel : shell::NavigationAnswer::Proceed;
  };
  WebKitWebView* view = build_and_load(std::move(spec));
  ASSERT_NE(view, nullptr);
  auto asked_count = [&asked](const std::string& address) {
    return std::count(asked.begin(), asked.end(), address);
  };

  // The iframe loaded in place; the hook never heard of it.
  EXPECT_TRUE(wait_until([&] {
    return evaluate(view,
                    "document.querySelector('iframe').contentDocument.getElementById('f') "
                    "!== null") == "true";
  }));
  EXPECT_EQ(asked_count(origin_a().url("/routed-frame.html")), 0);

  evaluate(view, "window.marker = 7; 1");
  struct Case {
    std::string action;
    std::string target;
  };
  const Case cases[] = {
      {"document.getElementById('away').click()", origin_a().url("/routed-link.html")},
      {"location.href = '/routed-script.html'", origin_a().url("/routed-script.html")},
      {"location.href = 'mailto:someone@example.com'", "mailto:someone@example.com"},
  };
  for (const Case& c : cases) {
    evaluate(view, c.action + "; 1");
    EXPECT_TRUE(wait_until([&] { return asked_count(c.target) > 0; })) << c.target;
    pump(300);
    EXPECT_EQ(evaluate(view, "window.marker + location.pathname"), "\"7/nav.html\"") << c.target;
    EXPECT_EQ(asked_count(c.target), 1) << c.target;
  }
  // A routed link is decided before its request goes out.
  EXPECT_EQ(origin_a().requests_for("/routed-link.html"), 0);

  // A link the hook lets through is asked about once and followed.
  evaluate(view, "document.getElementById('next').click(); 1");
  EXPECT_TRUE(wait_for_page(view, origin_a().url("/nav-next.html")));
  EXPECT_EQ(asked_count(origin_a().url("/nav-next.html")), 1);
}

}  // namespace
}  // namespace pravela::test
