#include "core/window_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_fixture.hpp"
#include "navigation/hidden_pages.hpp"

namespace pravela::core {
namespace {

using shell::WindowEventKind;
using Calls = std::vector<std::string>;

class WindowEvents : public testing::Program {
 protected:
  void SetUp() override {
    ASSERT_EQ(start(), shell::fake::FakeApp::kStillRunning);
    for (const char* label : {"backoffice", "popup-1"}) {
      shell::WindowSpec spec;
      spec.label = label;
      spec.initial_url = *url::parse("https://backoffice.pravela.test/");
      ASSERT_TRUE(app().build_window(spec).has_value());
    }
    app().clear_calls();
  }

  // As if the program had hidden the window's page earlier.
  void page_was_hidden(const std::string& label) {
    app().state().get<navigation::HiddenPages>()->mark(label, false);
    app().window(label)->webview_visible = false;
  }
};

struct VisibilityCase {
  const char* name;
  const char* label;
  WindowEventKind kind;
  bool visible;
  bool minimized;
  std::vector<const char*> failing;  // window operations that answer an error
  bool page_hidden_before;
  Calls calls;  // every call the listener makes on the window
};

TEST_F(WindowEvents, ResizeAndFocusKeepThePageHiddenExactlyWhileItCannotBeSeen) {
  const VisibilityCase cases[] = {
      {"resize of a window in view: nothing changes",
       "main",
       WindowEventKind::Resized,
       true,
       false,
       {},
       false,
       {"is_visible()", "is_minimized()"}},
      {"minimized: the page is hidden",
       "main",
       WindowEventKind::Resized,
       true,
       true,
       {},
       false,
       {"is_visible()", "is_minimized()", "set_webview_visible(false)"}},
      {"minimized again: already hidden, nothing more",
       "main",
       WindowEventKind::Resized,
       true,
       true,
       {},
       true,
       {"is_visible()", "is_minimized()"}},
      {"restored: the page is shown again",
       "main",
       WindowEventKind::Resized,
       true,
       false,
       {},
       true,
       {"is_visible()", "is_minimized()", "set_webview_visible(true)"}},
      {"hidden window: not even asked whether minimized",
       "main",
       WindowEventKind::Focused,
       false,
       false,
       {},
       false,
       {"is_visible()", "set_webview_visible(false)"}},
      {"focus on a restored window whose page was hidden",
       "main",
       WindowEventKind::Focused,
       true,
       false,
       {},
       true,
       {"is_visible()", "is_minimized()", "set_webview_visible(true)"}},
      {"visibility unknown, minimized: hidden",
       "main",
       WindowEventKind::Resized,
       true,
       true,
       {"main.is_visible"},
       false,
       {"is_visible()", "is_minimized()", "set_webview_visible(false)"}},
      {"both questions fail: the page counts as seen",
       "main",
       WindowEventKind::Resized,
       false,
       true,
       {"main.is_visible", "main.is_minimized"},
       true,
       {"is_visible()", "is_minimized()", "set_webview_visible(true)"}},
      {"not visible, minimized unknown: hidden",
       "main",
       WindowEventKind::Resized,
       false,
       false,
       {"main.is_minimized"},
       false,
       {"is_visible()", "set_webview_visible(false)"}},
      {"every window is followed, not only main",
       "popup-1",
       WindowEventKind::Resized,
       true,
       true,
       {},
       false,
       {"is_visible()", "is_minimized()", "set_webview_visible(false)"}},
      {"the backoffice window comes back",
       "backoffice",
       WindowEventKind::Focused,
       true,
       false,
       {},
       true,
       {"is_visible()", "is_minimized()", "set_webview_visible(true)"}},
      {"other events do nothing, even when the page is out of step",
       "main",
       WindowEventKind::Other,
       true,
       true,
       {},
       false,
       {}},
      {"other events do nothing (restored)",
       "main",
       WindowEventKind::Other,
       true,
       false,
       {},
       true,
       {}},
  };
  for (const VisibilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    SetUp();
    if (c.page_hidden_before) page_was_hidden(c.label);
    app().window(c.label)->visible = c.visible;
    app().window(c.label)->minimized = c.minimized;
    for (const char* operation : c.failing) app().fail(operation, "no answer");
    app().clear_calls();

    app().fire_window_event(c.label, c.kind);
    EXPECT_EQ(app().calls_on(c.label), c.calls);
    bool expected_page = c.page_hidden_before ? false : true;
    for (const std::string& call : c.calls) {
      if (call == "set_webview_visible(true)") expected_page = true;
      if (call == "set_webview_visible(false)") expected_page = false;
    }
    EXPECT_EQ(app().window(c.label)->webview_visible, expected_page);
  }
}

TEST_F(WindowEvents, ClosingMainOnlyHidesIt) {
  app().window("main")->position = {40, 60};
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  ASSERT_NE(app().window("main"), nullptr);
  EXPECT_EQ(app().calls_on("main"),
            (Calls{"cancel_close()", "hide()", "set_webview_visible(false)"}));
  EXPECT_FALSE(app().window("main")->visible);
  EXPECT_FALSE(app().window("main")->webview_visible);
  EXPECT_EQ(app().window("main")->position, (shell::PhysicalPosition{40, 60}));
  EXPECT_EQ(app().exit_code(), std::nullopt);
  EXPECT_TRUE(app().tray().has_value());
}

TEST_F(WindowEvents, AFailedCancelStillHidesTheMainWindow) {
  app().fail("main.cancel_close", "too late");
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  EXPECT_EQ(app().calls_on("main"),
            (Calls{"cancel_close()", "hide()", "set_webview_visible(false)"}));
}

TEST_F(WindowEvents, OtherWindowsCloseForGood) {
  for (const char* label : {"backoffice", "popup-1"}) {
    app().fire_window_event(label, WindowEventKind::CloseRequested);
    EXPECT_EQ(app().window(label), nullptr) << label;
    EXPECT_EQ(app().calls_on(label), Calls{}) << label;
  }
  EXPECT_EQ(app().closed_windows(), (Calls{"backoffice", "popup-1"}));
  // No window left on screen but the hidden main one: the program keeps running.
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  EXPECT_EQ(app().window_labels(), Calls{"main"});
  EXPECT_EQ(app().exit_code(), std::nullopt);
}

}  // namespace
}  // namespace pravela::core
