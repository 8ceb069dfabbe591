/*
 * Runs start-up on the fake shell and checks what it leaves behind: facilities and callbacks on
 * the builder, the order of setup calls, exit statuses and error texts, and whether the window
 * waits behind the tray. Failures and shell state are arranged before start(), since setup runs
 * inside that call; events such as a tray click or a second launch come after it. Tests that start
 * the program several times in one body call reset() first in each pass, so each case gets a fresh
 * shell.
 */
#include "core/startup.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/program_fixture.hpp"
#include "navigation/hidden_pages.hpp"
#include "pravela/config/config.hpp"
#include "pravela/config/permission_table.hpp"

namespace pravela::core {
namespace {

using shell::fake::FakeApp;
using shell::fake::FakeAppBuilder;
using Calls = std::vector<std::string>;
using Startup = testing::Program;

TEST_F(Startup, InstallsTheFacilitiesInOrderAndRegistersTheCallbacks) {
  ASSERT_EQ(start(), FakeApp::kStillRunning);
  EXPECT_EQ(errors.str(), "");

  // A facility is a variant, so index() tells its kind by the place of its type in the variant's
  // list. Expecting 0 to 4 checks the install order, and also ties this test to the order of those
  // types.
  const std::vector<shell::Facility>& facilities = builder().facilities();
  std::vector<std::size_t> kinds;
  for (const shell::Facility& facility : facilities) kinds.push_back(facility.index());
  // Guard, deep links, placement, opener, notifications: the guard must act before the rest.
  EXPECT_EQ(kinds, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  ASSERT_EQ(facilities.size(), 5u);
  EXPECT_TRUE(std::get<shell::SingleInstanceGuard>(facilities[0]).on_second_launch);

  const auto& placement = std::get<shell::WindowPlacementComponent>(facilities[2]);
  EXPECT_EQ(placement.file_name, ".window-state.json");
  EXPECT_TRUE(placement.remembered.size && placement.remembered.position &&
              placement.remembered.maximized && placement.remembered.decorations &&
              placement.remembered.fullscreen);
  EXPECT_FALSE(placement.remembered.visible);
  ASSERT_TRUE(placement.tracks);
  // Placement goes by the exact label: another case, a trailing space or a longer word with the
  // same beginning must not match, and popups are left out.
  for (const char* label : {"backoffice", "popup-1", "Main", "main ", "mainx", ""}) {
    EXPECT_FALSE(placement.tracks(label)) << label;
  }
  EXPECT_TRUE(placement.tracks("main"));

  EXPECT_NE(app().state().get<navigation::HiddenPages>(), nullptr);
  EXPECT_FALSE(app().state().get<navigation::HiddenPages>()->is_hidden("main"));
  EXPECT_TRUE(builder().setup());
  EXPECT_TRUE(builder().window_listener());

  ASSERT_TRUE(builder().config().has_value());
  EXPECT_EQ(builder().config()->identifier, config::kIdentifier);
  EXPECT_EQ(builder().config()->product_name, "Pravela");
  EXPECT_EQ(builder().config()->deep_link_schemes, Calls{"pravela"});
  // Every size the artwork has, the large ones for high scales included.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> icon_sizes;
  // Each PNG is decoded rather than compared as bytes, so an image that cannot be decoded fails
  // here and the sizes come from the decoded picture. The list is compared in order, from 16 to
  // 256 pixels.
  for (std::span<const unsigned char> png : builder().config()->window_icon_pngs) {
    shell::Result<shell::RgbaImage> icon = app().decode_png(png);
    ASSERT_TRUE(icon.has_value()) << icon.error().text;
    icon_sizes.emplace_back(icon->width, icon->height);
  }
  EXPECT_EQ(icon_sizes,
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                {16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
  ASSERT_TRUE(builder().permissions().has_value());
  EXPECT_EQ(builder().permissions()->allowed.size(), config::permission_table().allowed.size());
  // Only the badge skips the worker: the other two wait on the launcher and the bus.
  EXPECT_EQ(builder().ui_thread_commands(), Calls{"set_badge"});
}

// The reply "null" carries no value, so the overlay and the notification are what show that the
// commands did something.
TEST_F(Startup, PanelPagesReachTheDesktopCommands) {
  start();
  EXPECT_EQ(app().page_call("main", "set_badge", R"({"count":3})").summary(), "null");
  EXPECT_TRUE(app().window("main")->overlay.has_value());
  EXPECT_EQ(app().page_call("main", "notify", R"({"title":"t","body":"b"})").summary(), "null");
  EXPECT_EQ(app().notifications().size(), 1u);
}

TEST_F(Startup, SetupBuildsTheMainWindowThenTheTray) {
  start();
  // Keeps the log entries that start with "app.", in the order made, so calls logged for a window
  // do not matter here. The list is compared whole: one added, missing or swapped call fails the
  // test.
  Calls app_calls;
  for (const std::string& call : app().calls()) {
    // The fallback image's size is the artwork's business, not start-up's.
    if (call.starts_with("app.decode_png(")) {
      app_calls.push_back("app.decode_png(...)");
    } else if (call.starts_with("app.")) {
      app_calls.push_back(call);
    }
  }
  EXPECT_EQ(app_calls, (Calls{
                           "app.launch_urls()",
                           "app.build_window(main)",
                           "app.on_deep_link()",
                           "app.create_menu_item(open, Abrir a Pravela, enabled)",
                           "app.create_menu_item(site-settings, Permissões dos sites…, enabled)",
                           "app.create_menu_item(login, Iniciar com o sistema, enabled)",
                           "app.starts_at_login()",
                           "app.create_menu_item(quit, Sair, enabled)",
                           "app.create_menu(open, site-settings, login, quit)",
                           "app.default_window_icons()",
                           "app.decode_png(...)",
                           "app.build_tray(pravela)",
                       }));
  EXPECT_EQ(app().window_labels(), Calls{"main"});
  EXPECT_EQ(app().exit_code(), std::nullopt);
}

// One way for start-up to fail. Two outlets are checked apart: the text start-up writes to its
// error stream, and the message the shell keeps when setup fails. Each row expects one of them and
// leaves the other empty.
struct FatalCase {
  const char* name;
  std::function<void(FakeAppBuilder&)> arrange;
  const char* errors;                // what start-up itself prints
  std::optional<std::string> fatal;  // what the shell prints for a failed setup
  // Tells how far setup got: the window is built before the menu and the tray, so failures from
  // the menu items on leave it in place.
  bool main_built;
};

void PrintTo(const FatalCase& c, std::ostream* out) {
  *out << c.name;
}

class FatalStartup : public Startup, public ::testing::WithParamInterface<FatalCase> {};

// The failure is armed on the builder before start(), because setup runs inside that call. In no
// case may a tray icon be left.
TEST_P(FatalStartup, EndsTheProgramWithOne) {
  const FatalCase& c = GetParam();
  c.arrange(builder());
  EXPECT_EQ(start(), 1);
  EXPECT_EQ(errors.str(), c.errors);
  EXPECT_EQ(app().fatal_message(), c.fatal);
  EXPECT_EQ(app().window("main") != nullptr, c.main_built);
  EXPECT_FALSE(app().tray().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    EveryFailureBeforeRunning, FatalStartup,
    ::testing::Values(
        FatalCase{"TheShellCannotBeBuilt",
                  [](FakeAppBuilder& b) { b.fail_build("cannot open display :9"); },
                  "o app da Pravela não conseguiu iniciar: cannot open display :9\n", std::nullopt,
                  false},
        FatalCase{"TheMainWindowCannotBeBuilt",
                  [](FakeAppBuilder& b) { b.app().fail("app.build_window", "no web view"); }, "",
                  "Failed to setup app: no web view", false},
        FatalCase{"AMenuItemCannotBeMade",
                  [](FakeAppBuilder& b) { b.app().fail("app.create_menu_item", "no menu"); }, "",
                  "Failed to setup app: no menu", true},
        FatalCase{"TheMenuCannotBeMade",
                  [](FakeAppBuilder& b) { b.app().fail("app.create_menu", "no menu"); }, "",
                  "Failed to setup app: no menu", true},
        FatalCase{"TheFallbackTrayImageCannotBeDecoded",
                  [](FakeAppBuilder& b) { b.app().fail("app.decode_png", "bad png"); }, "",
                  "Failed to setup app: bad png", true},
        FatalCase{"TheTrayIconCannotBeBuilt",
                  [](FakeAppBuilder& b) { b.app().fail("app.build_tray", "no session bus"); }, "",
                  "Failed to setup app: no session bus", true}),
    [](const ::testing::TestParamInfo<FatalCase>& row) { return std::string(row.param.name); });

TEST_F(Startup, AFailedStepEndsSetupThere) {
  app().fail("app.build_window", "no web view");
  start();
  for (const std::string& call : app().calls()) {
    // The prefix matches both create_menu and create_menu_item, so neither may be reached once the
    // window has failed.
    EXPECT_FALSE(call.starts_with("app.create_menu")) << call;
  }
}

// Decoding is made to fail, so start-up can succeed only if it takes the default icons and leaves
// the built-in image alone. The pixel buffers hold width x height x 4 bytes, 4096 for the 32-pixel
// icon, and both icons must reach the tray in order.
TEST_F(Startup, TheDefaultWindowIconSparesTheFallbackImage) {
  std::vector<shell::RgbaImage> icons = {
      {std::vector<std::uint8_t>(32 * 32 * 4, 0x7f), 32, 32},
      {std::vector<std::uint8_t>(64 * 64 * 4, 0x3f), 64, 64},
  };
  app().set_default_window_icons(icons);
  app().fail("app.decode_png", "must not be needed");
  ASSERT_EQ(start(), FakeApp::kStillRunning);
  ASSERT_TRUE(app().tray().has_value());
  EXPECT_EQ(app().tray()->images, icons);
}

// Handing over counts as success, hence status 0 with no error text. The forwarded argv keeps the
// program path as its first element, and the empty call log shows that setup did not run here.
TEST_F(Startup, ASecondInstanceHandsOverItsCommandLineAndEnds) {
  builder().set_other_instance_running(true);
  EXPECT_EQ(start({"pravela://panel/a"}), 0);
  EXPECT_EQ(errors.str(), "");
  ASSERT_TRUE(builder().forwarded().has_value());
  EXPECT_EQ(builder().forwarded()->argv, (Calls{"pravela-desktop", "pravela://panel/a"}));
  EXPECT_EQ(app().calls(), Calls{});
  EXPECT_FALSE(app().tray().has_value());
}

// Only the login entry's own command line starts the program behind the tray, with the panel
// loading and its page hidden; anything more on the line is an ordinary start.
TEST_F(Startup, StartedWithTheSessionThePanelWaitsBehindTheTray) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool behind_the_tray;
    const char* page;
  };
  // The last row has two arguments, so it is neither the login entry's line nor a deep link's: the
  // window shows, and it opens the panel instead of /panel/a.
  const Case cases[] = {
      {"the login entry", {"--autostart"}, true, "https://pravela.test/panel"},
      {"a plain start", {}, false, "https://pravela.test/panel"},
      {"a deep link", {"pravela://panel/a"}, false, "https://pravela.test/panel/a"},
      {"the option beside a deep link",
       {"--autostart", "pravela://panel/a"},
       false,
       "https://pravela.test/panel"},
  };
  for (const Case& c : cases) {
    reset();
    EXPECT_EQ(start(c.arguments), shell::fake::FakeApp::kStillRunning) << c.name;
    const shell::fake::FakeWindowState* main = app().window("main");
    ASSERT_NE(main, nullptr) << c.name;
    // The window and its page are shown and hidden separately, so both are checked; with
    // --autostart alone both are hidden while the address is already set.
    EXPECT_EQ(main->visible, !c.behind_the_tray) << c.name;
    EXPECT_EQ(main->webview_visible, !c.behind_the_tray) << c.name;
    EXPECT_EQ(main->url.href(), c.page) << c.name;
    EXPECT_TRUE(app().tray().has_value()) << c.name;
  }
}

// Each way back must restore three things: the window, its page and the focus. Showing the window
// alone would not do, since its page was hidden separately at start.
TEST_F(Startup, WindowBehindTheTrayShowsWithItsPageAtEveryWayBack) {
  struct Case {
    const char* name;
    std::function<void(shell::fake::FakeApp&)> ask;
    const char* page;
  };
  const Case cases[] = {
      {"tray click",
       [](shell::fake::FakeApp& a) {
         a.click_tray({shell::TrayEventKind::Click,
                       shell::MouseButton::Left,
                       shell::ButtonState::Released,
                       {}});
       },
       "https://pravela.test/panel"},
      {"second launch", [](shell::fake::FakeApp& a) { a.second_launch({"pravela-desktop"}, "/"); },
       "https://pravela.test/panel"},
      // Another launch with the option is only a second launch: it shows the window too.
      {"second launch with the option",
       [](shell::fake::FakeApp& a) {
         a.second_launch({"pravela-desktop", "--autostart"}, "/");
       },
       "https://pravela.test/panel"},
      {"deep link",
       [](shell::fake::FakeApp& a) {
         a.second_launch({"pravela-desktop", "pravela://panel/b"}, "/");
       },
       "https://pravela.test/panel/b"},
  };
  for (const Case& c : cases) {
    reset();
    start({"--autostart"});
    c.ask(app());
    // Looked up anew in each pass, since reset() replaces the shell that the previous pass's
    // window belonged to.
    const shell::fake::FakeWindowState& main = *app().window("main");
    EXPECT_TRUE(main.visible && main.webview_visible && main.focused) << c.name;
    EXPECT_EQ(main.url.href(), c.page) << c.name;
  }
}

TEST_F(Startup, ASecondLaunchBringsTheApplicationForward) {
  start();
  // A close request hides the window and keeps it, as the check right after shows; that is why a
  // later launch can bring back the same one.
  app().fire_window_event("main", shell::WindowEventKind::CloseRequested);
  ASSERT_FALSE(app().window("main")->visible);
  app().second_launch({"pravela-desktop"}, "/home/someone");
  EXPECT_TRUE(app().window("main")->visible);
  EXPECT_TRUE(app().window("main")->focused);
  EXPECT_TRUE(app().window("main")->webview_visible);
}

}  // namespace
}  // namespace pravela::core
