/*
 * Drives the window hand-over, show and hide functions against a fake shell, then checks both the
 * calls it logged and the window state left behind. A test builds its windows with desk(),
 * arranges state or scripted failures, makes the call under test and reads the log. A failure is
 * scripted as "label.operation", so one step can be refused while the steps after it are still
 * observed. The record of hidden pages is shared app state keyed by label, so it outlives both a
 * single call and the window itself.
 */
#include "navigation/window_switching.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "navigation/hidden_pages.hpp"
#include "pravela/shell/fake/fake_shell.hpp"

namespace pravela::navigation {
namespace {

using shell::PhysicalPosition;
using shell::PhysicalSize;
using shell::fake::FakeApp;
using Calls = std::vector<std::string>;

// The fake with HiddenPages registered and the given windows built, visible, at known places:
// main at 10,20 1280x800, backoffice at 300,200 1500x900.
std::unique_ptr<FakeApp> desk(const std::vector<std::string>& labels = {"main", "backoffice"}) {
  auto app = std::make_unique<FakeApp>();
  app->state().manage(std::make_shared<HiddenPages>());
  for (const std::string& label : labels) {
    shell::WindowSpec spec;
    spec.label = label;
    spec.initial_url = *url::parse("https://pravela.test/" + label);
    EXPECT_TRUE(app->build_window(spec).has_value());
    // Any label but main gets the second place. The two windows differ in position and in size, so
    // a copied value cannot be mistaken for a kept one.
    bool is_main = label == "main";
    app->window(label)->position = is_main ? PhysicalPosition{10, 20} : PhysicalPosition{300, 200};
    app->window(label)->inner_size = is_main ? PhysicalSize{1280, 800} : PhysicalSize{1500, 900};
  }
  // Drops whatever the building logged, so tests can compare whole call lists that start at their
  // own first action.
  app->clear_calls();
  return app;
}

// The ASSERT returns from this helper only; the calling test goes on after it. The null check must
// come first because the later lines dereference the window.
void expect_in_front(FakeApp& app, const std::string& label) {
  SCOPED_TRACE(label + " in front");
  ASSERT_NE(app.window(label), nullptr);
  EXPECT_TRUE(app.window(label)->visible);
  EXPECT_FALSE(app.window(label)->minimized);
  EXPECT_TRUE(app.window(label)->focused);
  EXPECT_TRUE(app.window(label)->webview_visible);
}

// Window and web view carry separate visibility flags, and both must be off: a window can be
// invisible while its page still counts as shown.
void expect_hidden(FakeApp& app, const std::string& label) {
  SCOPED_TRACE(label + " hidden");
  ASSERT_NE(app.window(label), nullptr) << "hidden, never closed";
  EXPECT_FALSE(app.window(label)->visible);
  EXPECT_FALSE(app.window(label)->webview_visible);
}

struct HandOverCase {
  const char* name;
  std::function<void(FakeApp&)> arrange;  // the source is backoffice, the target main
  // The complete log of main, in order. Questions such as is_visible() are logged as well, so a
  // hand-over that merely asked the target something would fail the comparison.
  Calls target_calls;
  PhysicalPosition target_position;
  PhysicalSize target_size;
  bool target_maximized;
};

TEST(HandOver, TargetTakesTheSourcesPlaceThenOnlyTheTargetIsSeen) {
  // The tail of every case's log. It has no set_webview_visible(true) because main's page was
  // never hidden in this test.
  const Calls front = {"unminimize()", "show()", "set_focus()"};
  // Takes the place steps by value and appends the showing steps, so the expected order is always
  // place first, then show: the target must not appear at its old place.
  auto then_front = [&](Calls calls) {
    calls.insert(calls.end(), front.begin(), front.end());
    return calls;
  };
  // The unmaximize comes before the move and the resize. 300,200 and 1500x900 are the values
  // desk() gave backoffice.
  const Calls copy_place = {"unmaximize()", "set_position(300,200)", "set_inner_size(1500,900)"};
  const HandOverCase cases[] = {
      {"maximized source: the target is maximized and keeps its own geometry",
       [](FakeApp& a) { a.window("backoffice")->maximized = true; },
       then_front({"maximize()"}),
       {10, 20},
       {1280, 800},
       true},
      {"source at a custom place: position and size copied exactly, target unmaximized",
       [](FakeApp& a) { a.window("main")->maximized = true; },
       then_front(copy_place),
       {300, 200},
       {1500, 900},
       false},
      {"minimized source: the target keeps its own geometry",
       [](FakeApp& a) { a.window("backoffice")->minimized = true; },
       front,
       {10, 20},
       {1280, 800},
       false},
      {"hidden source: the target keeps its own geometry",
       [](FakeApp& a) { a.window("backoffice")->visible = false; },
       front,
       {10, 20},
       {1280, 800},
       false},
      {"visibility question fails: counts as hidden",
       [](FakeApp& a) { a.fail("backoffice.is_visible", "no answer"); },
       front,
       {10, 20},
       {1280, 800},
       false},
      {"minimized question fails: counts as not minimized",
       [](FakeApp& a) { a.fail("backoffice.is_minimized", "no answer"); },
       then_front(copy_place),
       {300, 200},
       {1500, 900},
       false},
      {"maximized question fails: counts as not maximized",
       [](FakeApp& a) {
         // The source really is maximized here, yet the expected result is a plain copy of 300,200
         // and 1500x900: the failed answer decides, not the state behind it.
         a.window("backoffice")->maximized = true;
         a.fail("backoffice.is_maximized", "no answer");
       },
       then_front(copy_place),
       {300, 200},
       {1500, 900},
       false},
      {"source position unreadable: the size is still copied",
       [](FakeApp& a) { a.fail("backoffice.outer_position", "no answer"); },
       then_front({"unmaximize()", "set_inner_size(1500,900)"}),
       {10, 20},
       {1500, 900},
       false},
      {"source size unreadable: the position is still copied",
       [](FakeApp& a) { a.fail("backoffice.inner_size", "no answer"); },
       then_front({"unmaximize()", "set_position(300,200)"}),
       {300, 200},
       {1280, 800},
       false},
      {"target operations fail: every later step still runs",
       [](FakeApp& a) {
         // Refused calls are still logged, so the full list is expected. The refused move leaves
         // main at 10,20, while the resize that follows it still gives 1500x900.
         a.fail("main.unmaximize", "refused");
         a.fail("main.set_position", "refused");
         a.fail("main.unminimize", "refused");
       },
       then_front(copy_place),
       {10, 20},
       {1500, 900},
       false},
  };
  for (const HandOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake for each case keeps scripted failures and changed geometry from leaking into
    // the next one.
    std::unique_ptr<FakeApp> app = desk();
    c.arrange(*app);
    // The target comes first and the source second; swapping them would compile just as well.
    hand_over(*app, *app->find_window("main"), *app->find_window("backoffice"));

    EXPECT_EQ(app->calls_on("main"), c.target_calls);
    EXPECT_EQ(app->window("main")->position, c.target_position);
    EXPECT_EQ(app->window("main")->inner_size, c.target_size);
    EXPECT_EQ(app->window("main")->maximized, c.target_maximized);
    EXPECT_TRUE(app->window("main")->visible);
    EXPECT_TRUE(app->window("main")->focused);
    // Holds for the already hidden source too. That case only cleared its visible flag, so
    // hand_over still has to hide the page.
    expect_hidden(*app, "backoffice");
  }
}

TEST(HandOver, SourceHideFailureStillHidesItsPage) {
  std::unique_ptr<FakeApp> app = desk();
  app->fail("backoffice.hide", "refused");
  hand_over(*app, *app->find_window("main"), *app->find_window("backoffice"));
  // Only the page is checked, since expect_hidden would also demand an invisible window, which a
  // refused hide() does not give.
  EXPECT_FALSE(app->window("backoffice")->webview_visible);
  expect_in_front(*app, "main");
}

struct ShowCase {
  const char* name;
  std::vector<std::string> windows;
  std::function<void(FakeApp&)> arrange;  // before: main was hidden by its close button
  const char* in_front;                   // nullptr: nothing comes forward
  const char* stays_hidden;               // nullptr: nothing to check
};

TEST(ShowApplication, BringsBackTheWindowLastLookedAt) {
  const ShowCase cases[] = {
      {"backoffice visible: it comes forward, main stays hidden",
       {"main", "backoffice"},
       [](FakeApp&) {},
       "backoffice",
       "main"},
      {"backoffice minimized still counts as visible: restored and focused",
       {"main", "backoffice"},
       [](FakeApp& a) { a.window("backoffice")->minimized = true; },
       "backoffice",
       "main"},
      {"backoffice hidden: main comes back",
       {"main", "backoffice"},
       [](FakeApp& a) { a.window("backoffice")->visible = false; },
       "main",
       nullptr},
      {"no backoffice window: main comes back", {"main"}, [](FakeApp&) {}, "main", nullptr},
      {"backoffice visibility unknown: counts as none",
       {"main", "backoffice"},
       [](FakeApp& a) { a.fail("backoffice.is_visible", "no answer"); },
       "main",
       nullptr},
      {"no window at all: nothing happens", {}, [](FakeApp&) {}, nullptr, nullptr},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FakeApp> app = desk(c.windows);
    // Goes through hide_window rather than setting flags, so main's page is recorded as hidden and
    // has to be shown again on return. The guard is for the case without any window.
    if (app->window("main")) hide_window(*app, *app->find_window("main"));
    c.arrange(*app);
    show_application(*app);
    if (c.in_front) expect_in_front(*app, c.in_front);
    if (c.stays_hidden) expect_hidden(*app, c.stays_hidden);
    // The nullptr is replaced by an empty string because building a std::string from a null
    // pointer is undefined.
    if (app->window("backoffice") && std::string(c.in_front ? c.in_front : "") == "main") {
      // Where main comes back by itself, the backoffice window is only asked, never changed.
      for (const std::string& call : app->calls_on("backoffice")) EXPECT_EQ(call, "is_visible()");
    }
  }
}

TEST(ShowMainWindow, TakesTheVisibleBackofficeWindowsPlace) {
  std::unique_ptr<FakeApp> app = desk();
  hide_window(*app, *app->find_window("main"));
  // With the source maximized, main must end up maximized as well instead of taking over
  // coordinates.
  app->window("backoffice")->maximized = true;
  show_main_window(*app);
  expect_in_front(*app, "main");
  EXPECT_TRUE(app->window("main")->maximized);
  expect_hidden(*app, "backoffice");
}

TEST(ShowMainWindow, MinimizedBackofficeGivesNoPlaceButIsHidden) {
  std::unique_ptr<FakeApp> app = desk();
  hide_window(*app, *app->find_window("main"));
  app->window("backoffice")->minimized = true;
  show_main_window(*app);
  expect_in_front(*app, "main");
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(app->window("main")->position, (PhysicalPosition{10, 20}));
  EXPECT_EQ(app->window("main")->inner_size, (PhysicalSize{1280, 800}));
  expect_hidden(*app, "backoffice");
}

TEST(ShowMainWindow, WithoutAMainWindowNothingHappens) {
  std::unique_ptr<FakeApp> app = desk({"backoffice"});
  show_main_window(*app);
  // Compares the log of all windows, so without a main window backoffice may not even be asked
  // whether it is visible.
  EXPECT_EQ(app->calls(), Calls{});
  EXPECT_TRUE(app->window("backoffice")->visible);
}

TEST(MarkWebviewShown, TouchesTheWebViewOnlyOnARealChange) {
  std::unique_ptr<FakeApp> app = desk({"main"});
  std::shared_ptr<shell::Window> main = app->find_window("main");
  // Filters the log anew on each call. The log is not cleared in between, so the expected lists
  // grow from empty to one entry to two.
  auto webview_calls = [&] {
    Calls found;
    for (const std::string& call : app->calls_on("main")) {
      if (call.starts_with("set_webview_visible")) found.push_back(call);
    }
    return found;
  };

  bring_to_front(*app, *main);  // never hidden: nothing to show
  bring_to_front(*app, *main);
  EXPECT_EQ(webview_calls(), Calls{});
  hide_window(*app, *main);
  hide_window(*app, *main);
  EXPECT_EQ(webview_calls(), Calls{"set_webview_visible(false)"});
  bring_to_front(*app, *main);
  bring_to_front(*app, *main);
  EXPECT_EQ(webview_calls(), (Calls{"set_webview_visible(false)", "set_webview_visible(true)"}));
}

TEST(MarkWebviewShown, ALabelOutlivesItsWindow) {
  // A window rebuilt under a hidden window's label has its web view told to show once.
  std::unique_ptr<FakeApp> app = desk({"backoffice"});
  hide_window(*app, *app->find_window("backoffice"));
  // With nothing cancelling it, the close request ends in the window being gone, which the next
  // line makes sure of before the label is used again.
  app->fire_window_event("backoffice", shell::WindowEventKind::CloseRequested);
  ASSERT_EQ(app->window("backoffice"), nullptr);
  shell::WindowSpec spec;
  spec.label = "backoffice";
  spec.initial_url = *url::parse("https://backoffice.pravela.test/");
  ASSERT_TRUE(app->build_window(spec).has_value());
  app->clear_calls();

  // The new window was never hidden, but its label still counts as hidden. The first call
  // therefore logs four steps, and the second only three because the first cleared the mark.
  bring_to_front(*app, *app->find_window("backoffice"));
  bring_to_front(*app, *app->find_window("backoffice"));
  EXPECT_EQ(app->calls_on("backoffice"),
            (Calls{"set_webview_visible(true)", "unminimize()", "show()", "set_focus()",
                   "unminimize()", "show()", "set_focus()"}));
}

TEST(BringToFront, EveryStepRunsWhateverFails) {
  std::unique_ptr<FakeApp> app = desk({"main"});
  // Hiding first is what makes the web view step part of the next bring_to_front; a page that was
  // never hidden would skip it.
  hide_window(*app, *app->find_window("main"));
  app->window("main")->minimized = true;
  app->clear_calls();
  app->fail("main.set_webview_visible", "refused");
  app->fail("main.unminimize", "refused");
  bring_to_front(*app, *app->find_window("main"));
  EXPECT_EQ(app->calls_on("main"),
            (Calls{"set_webview_visible(true)", "unminimize()", "show()", "set_focus()"}));
  // expect_in_front does not fit here: it also wants a restored window and a shown page, the two
  // steps refused above.
  EXPECT_TRUE(app->window("main")->visible);
  EXPECT_TRUE(app->window("main")->focused);
}

TEST(HideWindow, HidesTheWindowThenItsPage) {
  std::unique_ptr<FakeApp> app = desk({"main"});
  hide_window(*app, *app->find_window("main"));
  EXPECT_EQ(app->calls_on("main"), (Calls{"hide()", "set_webview_visible(false)"}));
  expect_hidden(*app, "main");
}

}  // namespace
}  // namespace pravela::navigation
