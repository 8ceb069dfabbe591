/*
 * Drives the tray icon and its menu on the started program and checks the effect on the windows,
 * the login entry and the exit status. The tests put the fake shell into a state, by firing events
 * or setting fields, then click the icon or choose a menu item by its id, and read the state back.
 * Where the call log is compared, it is cleared after that preparation, so it holds just what the
 * click or choice caused.
 */
#include "core/tray.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/program_fixture.hpp"

namespace pravela::core {
namespace {

using shell::ButtonState;
using shell::MouseButton;
using shell::TrayEventKind;
using shell::TrayIconEvent;
using shell::WindowEventKind;

class Tray : public testing::Program {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on a started
  // program.
  void SetUp() override { ASSERT_EQ(start(), shell::fake::FakeApp::kStillRunning); }

  // Adds a second window straight through the fake, as the program builds just the main one at
  // start.
  void add_backoffice() {
    shell::WindowSpec spec;
    spec.label = "backoffice";
    spec.initial_url = *url::parse("https://backoffice.pravela.test/");
    ASSERT_TRUE(app().build_window(spec).has_value());
  }
};

TEST_F(Tray, HasItsItemsTheTooltipAndTheFallbackImage) {
  ASSERT_TRUE(app().tray().has_value());
  const shell::TraySpec& tray = *app().tray();
  EXPECT_EQ(tray.id, "pravela");
  EXPECT_EQ(tray.tooltip, "Pravela");
  struct Expected {
    const char* id;
    const char* text;
    // Empty for a plain item; a value, even false, marks an item that carries a tick.
    std::optional<bool> checked;
  };
  const Expected expected[] = {
      {"open", "Abrir a Pravela", std::nullopt},
      {"site-settings", "Permissões dos sites…", std::nullopt},
      {"login", "Iniciar com o sistema", false},  // off until the user turns it on
      {"quit", "Sair", std::nullopt},
  };
  // Fatal, because the loop indexes both lists by the same counter. The order counts as well as
  // the contents.
  ASSERT_EQ(tray.menu.items.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(tray.menu.items[i].id, expected[i].id);
    EXPECT_EQ(tray.menu.items[i].text, expected[i].text);
    EXPECT_TRUE(tray.menu.items[i].enabled) << expected[i].id;
    EXPECT_EQ(tray.menu.items[i].checked, expected[i].checked) << expected[i].id;
  }
  EXPECT_FALSE(tray.menu_on_left_click);
  EXPECT_TRUE(tray.on_menu_event && tray.on_icon_event);
  // No default window icon on the fake: the built-in 44 x 44 image, decoded.
  ASSERT_EQ(tray.images.size(), 1u);
  EXPECT_EQ(tray.images[0].width, 44u);
  EXPECT_EQ(tray.images[0].height, 44u);
  EXPECT_EQ(tray.images[0].rgba.size(), 44u * 44u * 4u);
}

struct IconEventCase {
  const char* name;
  TrayIconEvent event;
  bool acts;
};

void PrintTo(const IconEventCase& c, std::ostream* out) {
  *out << c.name;
}

class TrayIconEvents : public Tray, public ::testing::WithParamInterface<IconEventCase> {};

TEST_P(TrayIconEvents, OnlyALeftButtonReleaseBringsTheApplicationBack) {
  const IconEventCase& c = GetParam();
  // Closing hides the window and its page first, so a row that acts is seen to bring both back.
  // The log is then cleared, and for the other rows it must stay empty: an ignored event may not
  // even ask a window for its state.
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  app().clear_calls();
  app().click_tray(c.event);
  EXPECT_EQ(app().window("main")->visible, c.acts);
  EXPECT_EQ(app().window("main")->webview_visible, c.acts);
  if (!c.acts) {
    EXPECT_EQ(app().calls(), std::vector<std::string>{});
  }
}

// Each rejected row differs from LeftRelease in one field, so together they show that the button,
// the press state and the event kind are each checked. A press does nothing, so an ordinary click
// acts on its release.
INSTANTIATE_TEST_SUITE_P(
    Events, TrayIconEvents,
    ::testing::Values(
        IconEventCase{"LeftRelease",
                      {TrayEventKind::Click, MouseButton::Left, ButtonState::Released, {}},
                      true},
        IconEventCase{"LeftPress",
                      {TrayEventKind::Click, MouseButton::Left, ButtonState::Pressed, {}},
                      false},
        IconEventCase{"RightRelease",
                      {TrayEventKind::Click, MouseButton::Right, ButtonState::Released, {}},
                      false},
        IconEventCase{"MiddleRelease",
                      {TrayEventKind::Click, MouseButton::Middle, ButtonState::Released, {}},
                      false},
        IconEventCase{"DoubleClick",
                      {TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Released, {}},
                      false},
        IconEventCase{"PointerEnters",
                      {TrayEventKind::Enter, MouseButton::Left, ButtonState::Released, {}},
                      false},
        IconEventCase{"PointerMoves",
                      {TrayEventKind::Move, MouseButton::Left, ButtonState::Released, {}},
                      false},
        IconEventCase{"PointerLeaves",
                      {TrayEventKind::Leave, MouseButton::Left, ButtonState::Released, {}},
                      false}),
    [](const ::testing::TestParamInfo<IconEventCase>& row) { return std::string(row.param.name); });

struct MenuCase {
  const char* name;
  const char* id;
  bool shows_main;
  std::optional<int> exit_code;
};

void PrintTo(const MenuCase& c, std::ostream* out) {
  *out << c.name;
}

class TrayMenu : public Tray, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(TrayMenu, ItemsOpenOrQuitByExactId) {
  const MenuCase& c = GetParam();
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  app().choose_menu_item(c.id);
  EXPECT_EQ(app().window("main")->visible, c.shows_main);
  EXPECT_EQ(app().exit_code(), c.exit_code);
}

// Ids are matched whole and with their case: "Open" and "quit " do nothing, and neither does an
// empty id.
INSTANTIATE_TEST_SUITE_P(Items, TrayMenu,
                         ::testing::Values(MenuCase{"Open", "open", true, std::nullopt},
                                           MenuCase{"Quit", "quit", false, 0},
                                           MenuCase{"OpenInCapitals", "Open", false, std::nullopt},
                                           MenuCase{"QuitWithASpace", "quit ", false, std::nullopt},
                                           MenuCase{"Empty", "", false, std::nullopt},
                                           MenuCase{"Exit", "exit", false, std::nullopt}),
                         [](const ::testing::TestParamInfo<MenuCase>& row) {
                           return std::string(row.param.name);
                         });

TEST_F(Tray, SiteSettingsShowsTheirWindowAndLeavesTheOthersAlone) {
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  app().clear_calls();
  app().choose_menu_item("site-settings");
  EXPECT_EQ(app().calls(), std::vector<std::string>{"app.show_site_settings()"});
  EXPECT_FALSE(app().window("main")->visible);
  EXPECT_EQ(app().exit_code(), std::nullopt);

  // A window the shell cannot show is reported, and the program goes on.
  app().fail("app.show_site_settings", "no display", 1);
  app().choose_menu_item("site-settings");
  EXPECT_EQ(app().exit_code(), std::nullopt);
}

TEST_F(Tray, ClickBringsTheClosedMainWindowBackAsItWas) {
  app().window("main")->position = {120, 80};
  app().window("main")->inner_size = {1400, 900};
  // The page lies below /panel, so a click that loaded the panel again would be caught by the URL
  // check.
  url::Url page = *url::parse("https://pravela.test/panel/orders?page=2");
  app().window("main")->url = page;
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  app().clear_calls();

  app().click_tray({TrayEventKind::Click, MouseButton::Left, ButtonState::Released, {}});
  const shell::fake::FakeWindowState& main = *app().window("main");
  EXPECT_TRUE(main.visible && main.focused && main.webview_visible);
  EXPECT_EQ(main.position, (shell::PhysicalPosition{120, 80}));
  EXPECT_EQ(main.inner_size, (shell::PhysicalSize{1400, 900}));
  EXPECT_EQ(main.url, page);
  // The order matters as well: the page is made visible before the window is shown, and focus
  // comes last. The helper drops queries about state, size and position, so the program may ask
  // for these without changing this list.
  EXPECT_EQ(changes_on("main"),
            (std::vector<std::string>{"set_webview_visible(true)", "unminimize()", "show()",
                                      "set_focus()"}));
}

TEST_F(Tray, ClickRestoresAMinimizedMainWindow) {
  app().window("main")->minimized = true;
  // Setting the field tells the program nothing, so the Resized event is fired to let it notice
  // the minimized window before the click.
  app().fire_window_event("main", WindowEventKind::Resized);
  app().click_tray({TrayEventKind::Click, MouseButton::Left, ButtonState::Released, {}});
  const shell::fake::FakeWindowState& main = *app().window("main");
  EXPECT_FALSE(main.minimized);
  EXPECT_TRUE(main.focused && main.webview_visible);
}

// With main hidden and the backoffice window visible, bringing the application forward means the
// backoffice window, even though it is minimized. Main must stay hidden, so the choice does not
// end with two windows open.
TEST_F(Tray, OpenBringsAVisibleBackofficeWindowNotMain) {
  add_backoffice();
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  app().window("backoffice")->minimized = true;
  app().choose_menu_item("open");
  EXPECT_FALSE(app().window("main")->visible);
  EXPECT_FALSE(app().window("backoffice")->minimized);
  EXPECT_TRUE(app().window("backoffice")->focused);
}

// Reads the tick from the tray's current menu, so it sees changes made after start-up. The answer
// is also empty if there is no item with the id "login". Needs a program whose tray is built.
std::optional<bool> login_tick(const shell::fake::FakeApp& app) {
  for (const shell::MenuItem& item : app.tray()->menu.items) {
    if (item.id == "login") return item.checked;
  }
  return std::nullopt;
}

// Two choices go full circle: the first creates the login entry and sets the tick, the second
// removes both.
TEST_F(Tray, StartWithTheSessionSwitchesTheEntryAndTheTickFollowsIt) {
  app().choose_menu_item("login");
  EXPECT_TRUE(app().login_entry());
  EXPECT_EQ(login_tick(app()), true);
  app().choose_menu_item("login");
  EXPECT_FALSE(app().login_entry());
  EXPECT_EQ(login_tick(app()), false);
  EXPECT_TRUE(app().window("main")->visible) << "the switch changes nothing else";
  EXPECT_EQ(app().exit_code(), std::nullopt);
  EXPECT_TRUE(app().notifications().empty());
}

TEST_F(Tray, TheTickShowsTheEntryTheSystemHas) {
  // Turned on in an earlier run, or switched off by the user's session meanwhile.
  reset();
  // Set before start(), because start-up asks the system for the entry and gives the tick its
  // first value from the answer.
  app().set_login_entry(true);
  ASSERT_EQ(start(), shell::fake::FakeApp::kStillRunning);
  EXPECT_EQ(login_tick(app()), true);
  app().set_login_entry(false);
  // Here the tick is still on while the entry is off. Choosing the item turns the entry on; had it
  // reversed the tick instead, the entry would have stayed off.
  app().choose_menu_item("login");
  EXPECT_TRUE(app().login_entry()) << "the switch goes from what the system has";
  EXPECT_EQ(login_tick(app()), true);

  // A system that cannot tell shows no tick.
  reset();
  // A failed read does not end start-up, and the item keeps its place for a tick: the value is
  // false, not empty.
  app().fail("app.starts_at_login", "unreadable");
  ASSERT_EQ(start(), shell::fake::FakeApp::kStillRunning);
  EXPECT_EQ(login_tick(app()), false);
}

// The tick follows the entry and not the click: when the change is refused, both stay off and the
// user gets one notification.
TEST_F(Tray, ARefusedSwitchIsToldAndTheTickStays) {
  app().fail("app.set_starts_at_login", "read-only folder");
  app().choose_menu_item("login");
  EXPECT_FALSE(app().login_entry());
  EXPECT_EQ(login_tick(app()), false);
  ASSERT_EQ(app().notifications().size(), 1u);
  EXPECT_EQ(app().notifications()[0].body, "Não foi possível mudar o início com o sistema.");
}

// States the main window can be in when the user quits; Shown needs no preparation, as start()
// leaves the window visible.
enum class MainWindowState { Shown, Hidden, Minimized };

class TrayQuit : public Tray, public ::testing::WithParamInterface<MainWindowState> {};

TEST_P(TrayQuit, EndsWithZeroWhateverTheWindowsState) {
  if (GetParam() == MainWindowState::Hidden) {
    app().fire_window_event("main", WindowEventKind::CloseRequested);
  } else if (GetParam() == MainWindowState::Minimized) {
    app().window("main")->minimized = true;
  }
  app().choose_menu_item("quit");
  EXPECT_EQ(app().exit_code(), 0);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, TrayQuit,
                         ::testing::Values(MainWindowState::Shown, MainWindowState::Hidden,
                                           MainWindowState::Minimized),
                         [](const ::testing::TestParamInfo<MainWindowState>& row) {
                           switch (row.param) {
                             case MainWindowState::Shown:
                               return std::string("Shown");
                             case MainWindowState::Hidden:
                               return std::string("Hidden");
                             case MainWindowState::Minimized:
                               return std::string("Minimized");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
}  // namespace pravela::core
