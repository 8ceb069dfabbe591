// Smoke tests of the web side of the GTK shell against the real thing: the page scripts. WebKitGTK
// pages served from loopback, under Xvfb with openbox and a private session bus (with-desktop.sh).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "harness.hpp"

namespace pravela::test {
namespace {

using nlohmann::json;

TEST(PageScripts, RunInTheTopFrameOnlyInOrderAfterTheChannelWithTheGateClosed) {
  origin_a().serve("/scripts.html", page(R"(<!doctype html><script>
    window.pageSaw = {
      order: window.__order ? window.__order.slice() : null,
      channelAtFirst: window.__channelAtFirst,
      gate: Object.getOwnPropertyNames(window).filter(function (n) {
        return n.indexOf('__pravela_gate') === 0; }).length,
      channel: typeof window.__pravelaHost };
    </script><iframe src="/scripts-frame.html"></iframe>)"));
  origin_a().serve("/scripts-frame.html", page(R"(<!doctype html><script>
    window.frameSaw = { order: window.__order || null, channel: typeof window.__pravelaHost };
    </script>)"));
  shell::WindowSpec spec = principal("scripts", origin_a().url("/scripts.html"));
  spec.document_start_scripts = {
      "window.__order = ['first']; window.__channelAtFirst = typeof window.__pravelaHost;",
      "window.__order.push('second'); // a trailing comment must not swallow the gate's brace"};
  WebKitWebView* view = build_and_load(std::move(spec));
  ASSERT_NE(view, nullptr);

  json expected = {{"order", {"first", "second"}},
                   {"channelAtFirst", "object"},
                   {"gate", 0},
                   {"channel", "object"}};
  EXPECT_EQ(parsed(evaluate(view, "window.pageSaw")), expected);
  EXPECT_EQ(parsed(evaluate(view, "document.querySelector('iframe').contentWindow.frameSaw")),
            json({{"order", nullptr}, {"channel", "undefined"}}));

  // Every document, not only the first one.
  std::string again = origin_a().url("/scripts.html?again");
  webkit_web_view_load_uri(view, again.c_str());
  ASSERT_TRUE(wait_for_page(view, again));
  EXPECT_EQ(parsed(evaluate(view, "window.pageSaw")), expected);
}

}  // namespace
}  // namespace pravela::test
