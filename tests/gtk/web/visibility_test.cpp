// Smoke tests of the web side of the GTK shell against the real thing: visibility. WebKitGTK pages
// served from loopback, under Xvfb with openbox and a private session bus (with-desktop.sh).
#include <gtest/gtest.h>

#include "harness.hpp"

namespace pravela::test {
namespace {

TEST(Visibility, HidingTheWebViewAloneHidesThePage) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  WebKitWebView* view = build_and_load(principal("visibility", origin_a().url("/plain.html")));
  ASSERT_NE(view, nullptr);
  auto window = app().find_window("visibility");
  ASSERT_TRUE(window);
  auto state_is = [&](const char* state) {
    return wait_until([&] { return evaluate(view, "document.visibilityState") == state; });
  };
  EXPECT_TRUE(state_is("\"visible\""));
  ASSERT_TRUE(window->set_webview_visible(false));
  EXPECT_TRUE(state_is("\"hidden\""));
  EXPECT_TRUE(window->is_visible().value_or(false));  // the window itself stays
  ASSERT_TRUE(window->set_webview_visible(true));
  EXPECT_TRUE(state_is("\"visible\""));
  // The view has the focus again, so the keyboard reaches the page.
  EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(view)));
}

}  // namespace
}  // namespace pravela::test
