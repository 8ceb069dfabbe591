#include "core/tray.hpp"

#include <gtest/gtest.h>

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
  void SetUp() override { ASSERT_EQ(start(), shell::fake::FakeApp::kStillRunning); }

  void add_backoffice() {
    shell::WindowSpec spec;
    spec.label = "backoffice";
    spec.initial_url = *url::parse("https://backoffice.pravela.test/");
    ASSERT_TRUE(app().build_window(spec).has_value());
  }
};

TEST_F(Tray, HasTheTwoItemsTheTooltipAndTheFallbackImage) {
  ASSERT_TRUE(app().tray().has_value());
  const shell::TraySpec& tray = *app().tray();
  EXPECT_EQ(tray.id, "pravela");
  EXPECT_EQ(tray.tooltip, "Pravela");
  ASSERT_EQ(tray.menu.items.size(), 2u);
  EXPECT_EQ(tray.menu.items[0].id, "open");
  EXPECT_EQ(tray.menu.items[0].text, "Abrir a Pravela");
  EXPECT_TRUE(tray.menu.items[0].enabled);
  EXPECT_EQ(tray.menu.items[1].id, "quit");
  EXPECT_EQ(tray.menu.items[1].text, "Sair");
  EXPECT_TRUE(tray.menu.items[1].enabled);
  EXPECT_FALSE(tray.menu_on_left_click);
  EXPECT_TRUE(tray.on_menu_event && tray.on_icon_event);
  // No default window icon on the fake: the built-in 44 x 44 image, decoded.
  ASSERT_TRUE(tray.image.has_value());
  EXPECT_EQ(tray.image->width, 44u);
  EXPECT_EQ(tray.image->height, 44u);
  EXPECT_EQ(tray.image->rgba.size(), 44u * 44u * 4u);
}

struct IconEventCase {
  const char* name;
  TrayIconEvent event;
  bool acts;
};

TEST_F(Tray, OnlyALeftButtonReleaseBringsTheApplicationBack) {
  const IconEventCase cases[] = {
      {"left release", {TrayEventKind::Click, MouseButton::Left, ButtonState::Released, {}}, true},
      {"left press", {TrayEventKind::Click, MouseButton::Left, ButtonState::Pressed, {}}, false},
      {"right release",
       {TrayEventKind::Click, MouseButton::Right, ButtonState::Released, {}},
       false},
      {"middle release",
       {TrayEventKind::Click, MouseButton::Middle, ButtonState::Released, {}},
       false},
      {"double click",
       {TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Released, {}},
       false},
      {"pointer enters",
       {TrayEventKind::Enter, MouseButton::Left, ButtonState::Released, {}},
       false},
      {"pointer moves", {TrayEventKind::Move, MouseButton::Left, ButtonState::Released, {}}, false},
      {"pointer leaves",
       {TrayEventKind::Leave, MouseButton::Left, ButtonState::Released, {}},
       false},
  };
  for (const IconEventCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    SetUp();
    app().fire_window_event("main", WindowEventKind::CloseRequested);
    app().clear_calls();
    app().click_tray(c.event);
    EXPECT_EQ(app().window("main")->visible, c.acts);
    EXPECT_EQ(app().window("main")->webview_visible, c.acts);
    if (!c.acts) {
      EXPECT_EQ(app().calls(), std::vector<std::string>{});
    }
  }
}

struct MenuCase {
  const char* id;
  bool shows_main;
  std::optional<int> exit_code;
};

TEST_F(Tray, MenuItemsOpenOrQuitByExactId) {
  const MenuCase cases[] = {
      {"open", true, std::nullopt},   {"quit", false, 0},        {"Open", false, std::nullopt},
      {"quit ", false, std::nullopt}, {"", false, std::nullopt}, {"exit", false, std::nullopt},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.id);
    reset();
    SetUp();
    app().fire_window_event("main", WindowEventKind::CloseRequested);
    app().choose_menu_item(c.id);
    EXPECT_EQ(app().window("main")->visible, c.shows_main);
    EXPECT_EQ(app().exit_code(), c.exit_code);
  }
}

TEST_F(Tray, ClickBringsTheClosedMainWindowBackAsItWas) {
  app().window("main")->position = {120, 80};
  app().window("main")->inner_size = {1400, 900};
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
  EXPECT_EQ(changes_on("main"),
            (std::vector<std::string>{"set_webview_visible(true)", "unminimize()", "show()",
                                      "set_focus()"}));
}

TEST_F(Tray, ClickRestoresAMinimizedMainWindow) {
  app().window("main")->minimized = true;
  app().fire_window_event("main", WindowEventKind::Resized);
  app().click_tray({TrayEventKind::Click, MouseButton::Left, ButtonState::Released, {}});
  const shell::fake::FakeWindowState& main = *app().window("main");
  EXPECT_FALSE(main.minimized);
  EXPECT_TRUE(main.focused && main.webview_visible);
}

TEST_F(Tray, OpenBringsAVisibleBackofficeWindowNotMain) {
  add_backoffice();
  app().fire_window_event("main", WindowEventKind::CloseRequested);
  app().window("backoffice")->minimized = true;
  app().choose_menu_item("open");
  EXPECT_FALSE(app().window("main")->visible);
  EXPECT_FALSE(app().window("backoffice")->minimized);
  EXPECT_TRUE(app().window("backoffice")->focused);
}

TEST_F(Tray, QuitEndsWithZeroWhateverTheWindowsState) {
  for (const char* state : {"shown", "hidden", "minimized"}) {
    SCOPED_TRACE(state);
    reset();
    SetUp();
    if (std::string(state) == "hidden") {
      app().fire_window_event("main", WindowEventKind::CloseRequested);
    } else if (std::string(state) == "minimized") {
      app().window("main")->minimized = true;
    }
    app().choose_menu_item("quit");
    EXPECT_EQ(app().exit_code(), 0);
  }
}

}  // namespace
}  // namespace pravela::core
