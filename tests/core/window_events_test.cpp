/*
 * Tests how the program reacts to window events, by starting it on a fake app, firing events at
 * named windows and comparing what was done to them. The fixture starts the program, adds two more
 * windows and empties the call record, so a test sees only what its own event caused. A table of
 * cases covers resize, focus and other events, where the page inside a window is hidden or shown
 * to match whether the window can be seen. Separate tests cover close requests: the main window is
 * kept and hidden, while the other windows really go away.
 */
#include "core/window_events.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/program_fixture.hpp"
#include "navigation/hidden_pages.hpp"

namespace pravela::core {
namespace {

using shell::WindowEventKind;
using Calls = std::vector<std::string>;

// googletest makes a new fixture object and runs SetUp for each test and each table row, so a test
// may close windows or plant failures without putting them back.
class WindowEvents : public testing::Program {
 protected:
  void SetUp() override {
    // The windows below are added to a running program, so starting comes first. A failed ASSERT
    // returns from SetUp, and googletest then skips the test body, which would otherwise
    // dereference windows that were never built.
    ASSERT_EQ(start(), shell::fake::FakeApp::kStillRunning);
    // Both windows get the same address and differ only in their label. The main window is not
    // built here, as the tests expect it to be there once the program has started.
    for (const char* label : {"backoffice", "popup-1"}) {
      shell::WindowSpec spec;
      spec.label = label;
      spec.initial_url = *url::parse("https://backoffice.pravela.test/");
      ASSERT_TRUE(app().build_window(spec).has_value());
    }
    // The close tests compare the complete list of calls on a window, so whatever starting and
    // building recorded must be gone before the test body runs.
    app().clear_calls();
  }

  // As if the program had hidden the window's page earlier.
  void page_was_hidden(const std::string& label) {
    // Two places hold this fact: the program's own record of hidden pages and the fake window's
    // flag. They are set together so that they agree before the event fires; a row starting with
    // them apart would test a different situation. The label must belong to an open window, since
    // the pointer is dereferenced unchecked.
    app().state().get<navigation::HiddenPages>()->mark(label, false);
    app().window(label)->webview_visible = false;
  }
};

// One row of the table: the window's state before the event, the event, and the result expected.
// Rows are filled by position, so the order of the fields matters: visible and minimized are
// neighbouring bools, and swapping them would still compile.
struct VisibilityCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  const char* label;
  WindowEventKind kind;
  bool visible;
  bool minimized;
  // Each entry is a window label, a dot and the operation, as in "main.is_visible", so the label
  // has to match the row's own window.
  std::vector<const char*> failing;  // window operations that answer an error
  // When false, the page starts out shown, which is why a row with no changes then expects
  // page_shown_after to be true.
  bool page_hidden_before;
  Calls changes;  // what the listener changes on the window; which queries it asks is its own
  bool page_shown_after;
};

// googletest finds this through the argument's namespace, so it has to stay beside the struct.
// Failure messages then show the row's name instead of a dump of its bytes.
void PrintTo(const VisibilityCase& c, std::ostream* out) {
  *out << c.name;
}

class PageVisibility : public WindowEvents, public ::testing::WithParamInterface<VisibilityCase> {};

// The page is hidden exactly while its window cannot be seen, and a failing question counts as
// "can be seen": a page hidden by mistake would stay blank.
TEST_P(PageVisibility, FollowsWhetherTheWindowCanBeSeen) {
  const VisibilityCase& c = GetParam();
  if (c.page_hidden_before) page_was_hidden(c.label);
  // The state is written straight into the fake window, so no event fires yet, and the listener
  // first meets it with the event below.
  app().window(c.label)->visible = c.visible;
  app().window(c.label)->minimized = c.minimized;
  for (const char* operation : c.failing) app().fail(operation, "no answer");
  // Drops whatever the preparation recorded, so the comparison covers the event alone. Planted
  // failures have to survive this: the row where both questions fail expects a shown page although
  // the window is set invisible and minimized.
  app().clear_calls();

  app().fire_window_event(c.label, c.kind);
  EXPECT_EQ(changes_on(c.label), c.changes);
  // Checked apart from the calls, because a row that expects no calls must also show that the page
  // stayed as it was.
  EXPECT_EQ(app().window(c.label)->webview_visible, c.page_shown_after);
}

// The expected result is "visible and not minimized", where a failed visibility question counts as
// visible and a failed minimized question as not minimized. With is_visible failing and minimized
// true, that gives true and not true, so the page hides. With both failing it gives true and not
// false, so the page shows, whatever the real state. A call is expected only if the page is not
// already in that state, and the rows with kind Other expect none even when page and window
// disagree.
INSTANTIATE_TEST_SUITE_P(ResizeAndFocus, PageVisibility,
                         ::testing::Values(VisibilityCase{"ResizeInViewChangesNothing",
                                                          "main",
                                                          WindowEventKind::Resized,
                                                          true,
                                                          false,
                                                          {},
                                                          false,
                                                          {},
                                                          true},
                                           VisibilityCase{"MinimizedHidesThePage",
                                                          "main",
                                                          WindowEventKind::Resized,
                                                          true,
                                                          true,
                                                          {},
                                                          false,
                                                          {"set_webview_visible(false)"},
                                                          false},
                                           VisibilityCase{"MinimizedAgainDoesNothingMore",
                                                          "main",
                                                          WindowEventKind::Resized,
                                                          true,
                                                          true,
                                                          {},
                                                          true,
                                                          {},
                                                          false},
                                           VisibilityCase{"RestoredShowsThePageAgain",
                                                          "main",
                                                          WindowEventKind::Resized,
                                                          true,
                                                          false,
                                                          {},
                                                          true,
                                                          {"set_webview_visible(true)"},
                                                          true},
                                           VisibilityCase{"FocusOnAHiddenWindowHidesThePage",
                                                          "main",
                                                          WindowEventKind::Focused,
                                                          false,
                                                          false,
                                                          {},
                                                          false,
                                                          {"set_webview_visible(false)"},
                                                          false},
                                           VisibilityCase{"FocusOnARestoredWindowShowsThePage",
                                                          "main",
                                                          WindowEventKind::Focused,
                                                          true,
                                                          false,
                                                          {},
                                                          true,
                                                          {"set_webview_visible(true)"},
                                                          true},
                                           VisibilityCase{"VisibilityUnknownButMinimizedHides",
                                                          "main",
                                                          WindowEventKind::Resized,
                                                          true,
                                                          true,
                                                          {"main.is_visible"},
                                                          false,
                                                          {"set_webview_visible(false)"},
                                                          false},
                                           VisibilityCase{"BothQuestionsFailingCountsAsSeen",
                                                          "main",
                                                          WindowEventKind::Resized,
                                                          false,
                                                          true,
                                                          {"main.is_visible", "main.is_minimized"},
                                                          true,
                                                          {"set_webview_visible(true)"},
                                                          true},
                                           VisibilityCase{"NotVisibleWithMinimizedUnknownHides",
                                                          "main",
                                                          WindowEventKind::Resized,
                                                          false,
                                                          false,
                                                          {"main.is_minimized"},
                                                          false,
                                                          {"set_webview_visible(false)"},
                                                          false},
                                           VisibilityCase{"PopupsAreFollowedToo",
                                                          "popup-1",
                                                          WindowEventKind::Resized,
                                                          true,
                                                          true,
                                                          {},
                                                          false,
                                                          {"set_webview_visible(false)"},
                                                          false},
                                           VisibilityCase{"TheBackofficeWindowComesBack",
                                                          "backoffice",
                                                          WindowEventKind::Focused,
                                                          true,
                                                          false,
                                                          {},
                                                          true,
                                                          {"set_webview_visible(true)"},
                                                          true},
                                           VisibilityCase{"OtherEventsLeaveAPageOutOfStep",
                                                          "main",
                                                          WindowEventKind::Other,
                                                          true,
                                                          true,
                                                          {},
                                                          false,
                                                          {},
                                                          true},
                                           VisibilityCase{"OtherEventsLeaveAHiddenPageHidden",
                                                          "main",
                                                          WindowEventKind::Other,
                                                          true,
                                                          false,
                                                          {},
                                                          true,
                                                          {},
                                                          false}),
                         [](const ::testing::TestParamInfo<VisibilityCase>& row) {
                           // The returned text ends the full test name, as in
                           // ResizeAndFocus/PageVisibility.FollowsWhetherTheWindowCanBeSeen/MinimizedHidesThePage,
                           // which lets a single row be picked with a filter.
                           return std::string(row.param.name);
                         });

TEST_F(WindowEvents, ClosingMainOnlyHidesIt) {
  // A known position is set first, so that the check further down can tell that hiding did not
  // move the window.
  app().window("main")->position = {40, 60};
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  // ASSERT rather than EXPECT, because the lines below dereference this window.
  ASSERT_NE(app().window("main"), nullptr);
  // The order counts too: the close is cancelled first, then the window is hidden, then its page.
  EXPECT_EQ(app().calls_on("main"),
            (Calls{"cancel_close()", "hide()", "set_webview_visible(false)"}));
  EXPECT_FALSE(app().window("main")->visible);
  EXPECT_FALSE(app().window("main")->webview_visible);
  EXPECT_EQ(app().window("main")->position, (shell::PhysicalPosition{40, 60}));
  // An empty exit code means the program has not ended; together with the tray still being there,
  // it shows that closing the main window does not quit.
  EXPECT_EQ(app().exit_code(), std::nullopt);
  EXPECT_TRUE(app().tray().has_value());
}

TEST_F(WindowEvents, AFailedCancelStillHidesTheMainWindow) {
  // The planted error does not keep the call out of the record, so the expected list is the same
  // as for a successful cancel. What this proves is that the listener goes on to hide the window
  // and its page after the error.
  app().fail("main.cancel_close", "too late");
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  EXPECT_EQ(app().calls_on("main"),
            (Calls{"cancel_close()", "hide()", "set_webview_visible(false)"}));
}

TEST_F(WindowEvents, OtherWindowsCloseForGood) {
  for (const char* label : {"backoffice", "popup-1"}) {
    app().fire_window_event(label, WindowEventKind::CloseRequested);
    // The label is streamed into the message because the loop runs the same checks for two
    // windows.
    EXPECT_EQ(app().window(label), nullptr) << label;
    // An empty list means the program neither cancelled the close nor hid anything, unlike for the
    // main window. Calls are looked up by label, so this works after the window is gone.
    EXPECT_EQ(app().calls_on(label), Calls{}) << label;
  }
  // Listed in the order the events were fired. The main window has had no close request at this
  // point.
  EXPECT_EQ(app().closed_windows(), (Calls{"backoffice", "popup-1"}));
  // No window left on screen but the hidden main one: the program keeps running.
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  // The label is still listed after the close request, so the main window was hidden and not
  // destroyed.
  EXPECT_EQ(app().window_labels(), Calls{"main"});
  EXPECT_EQ(app().exit_code(), std::nullopt);
}

}  // namespace
}  // namespace pravela::core
