// The fake shell itself: the program's tests lean on its state, its log, its failures and the
// way it plays events, so those must behave like the real shell where it matters.
#include <gtest/gtest.h>

#include "pravela/shell/fake/fake_shell.hpp"
#include "support/product_texts_in_tests.hpp"

namespace pravela::shell::fake {
namespace {

// Drives the fake shell through its own interface and checks what it records. Window handles
// change state that FakeApp keeps by label, and the tests read it back through app.window,
// calls_on and calls. The fire, click and second launch calls play the platform's part and run the
// registered hooks and listeners. Tests that need a setup, components or a window listener go
// through FakeAppBuilder, where these are set first, build follows, and the runner's run carries
// out the setup. Failures are injected by call name before the call they should hit.
url::Url address(std::string_view text) {
  return *url::parse(text);
}

// The label is the key for later state lookups and log queries, so two windows open at once in one
// app need different ones. Sizes, hooks and environment keep their defaults until a test sets
// them.
WindowSpec spec(std::string label, std::string_view initial = "https://pravela.test/panel") {
  WindowSpec built;
  built.label = std::move(label);
  built.initial_url = address(initial);
  return built;
}

TEST(FakeWindow, OperationsChangeStateAndAreLoggedInOrder) {
  FakeApp app;
  WindowSpec main = spec("main");
  main.inner_size = LogicalSize{1280, 800};
  main.min_inner_size = LogicalSize{960, 600};
  // Must come before the window is built: the spec's logical sizes are turned into physical pixels
  // with this factor, so 1280x800 becomes 2560x1600.
  app.set_scale_factor(2);
  auto built = app.build_window(std::move(main));
  ASSERT_TRUE(built);
  std::shared_ptr<Window> window = *built;

  EXPECT_EQ(app.window("main")->inner_size, (PhysicalSize{2560, 1600}));
  ASSERT_TRUE(window->set_position({-10, 20}));
  ASSERT_TRUE(window->set_inner_size({100, 100}));  // held at the minimum size
  ASSERT_TRUE(window->hide());
  ASSERT_TRUE(window->set_webview_visible(false));
  ASSERT_TRUE(window->set_overlay_icon(RgbaImage{std::vector<std::uint8_t>(16 * 16 * 4), 16, 16}));
  auto visible = window->is_visible();

  // State is read after all the operations, so each expectation below sees the end result. The
  // minimum of 960x600 logical is 1920x1200 physical at scale 2, which is what the request for
  // 100x100 ended up as.
  const FakeWindowState& state = *app.window("main");
  EXPECT_EQ(state.position, (PhysicalPosition{-10, 20}));
  EXPECT_EQ(state.inner_size, (PhysicalSize{1920, 1200}));
  EXPECT_FALSE(state.visible);
  EXPECT_FALSE(state.webview_visible);
  ASSERT_TRUE(state.overlay);
  ASSERT_TRUE(visible);
  EXPECT_FALSE(*visible);
  // The log keeps the arguments as they were asked for, so the size reads 100,100 although the
  // window was held at its minimum. Queries such as is_visible are logged as well.
  EXPECT_EQ(app.calls_on("main"),
            (std::vector<std::string>{"set_position(-10,20)", "set_inner_size(100,100)", "hide()",
                                      "set_webview_visible(false)", "set_overlay_icon(16x16)",
                                      "is_visible()"}));
  // Calls made on the app carry the app prefix and do not show up in calls_on for a window, even
  // when they name that window.
  EXPECT_EQ(app.calls().front(), "app.build_window(main)");
}

TEST(FakeWindow, InjectedFailuresAnswerTheirTextAndLeaveTheStateAlone) {
  FakeApp app;
  auto window = *app.build_window(spec("main"));
  // Failures are keyed by window label and operation. This one is spent after a single call, while
  // the wildcard below has no count and lasts until succeed lifts it.
  app.fail("main.maximize", "no window manager", /*times=*/1);
  app.fail("*.is_minimized", "query failed");

  auto first = window->maximize();
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().text, "no window manager");
  EXPECT_FALSE(app.window("main")->maximized);
  EXPECT_TRUE(window->maximize());  // only the next call failed
  EXPECT_TRUE(app.window("main")->maximized);

  // A window built later falls under the wildcard too, until the failure is lifted.
  auto other = *app.build_window(spec("backoffice", "https://backoffice.pravela.test/"));
  // This tests whether the query itself succeeded, not whether the window is minimized: the result
  // converts to false when it holds an error. The value would have to be read by dereferencing it,
  // as done with is_visible above.
  EXPECT_FALSE(other->is_minimized());
  app.succeed("*.is_minimized");
  EXPECT_TRUE(other->is_minimized());

  app.fail("app.build_window", "no display");
  auto refused = app.build_window(spec("popup-0"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "no display");
  // A refused build leaves no trace in the state: looking the label up gives a null pointer, as
  // for a window that was never asked for.
  EXPECT_EQ(app.window("popup-0"), nullptr);
}

TEST(FakeWindow, FocusGoesOnlyToAWindowOnScreen) {
  FakeApp app;
  auto main = *app.build_window(spec("main"));
  auto other = *app.build_window(spec("backoffice", "https://backoffice.pravela.test/"));
  // Gives the focus a known holder, so that the refusal below can be seen to leave it in place.
  ASSERT_TRUE(main->set_focus());
  ASSERT_TRUE(other->hide());

  Status refused = other->set_focus();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "window backoffice is not shown");
  // The hidden window stays hidden and the focus stays where it was.
  EXPECT_FALSE(app.window("backoffice")->visible);
  EXPECT_FALSE(app.window("backoffice")->focused);
  EXPECT_TRUE(app.window("main")->focused);

  ASSERT_TRUE(other->show());
  ASSERT_TRUE(other->set_focus());
  EXPECT_TRUE(app.window("backoffice")->focused);
  // One window holds the focus at a time: giving it to backoffice takes it from main without any
  // call on main.
  EXPECT_FALSE(app.window("main")->focused);
}

TEST(FakeWindow, HandlesResolveTheirLabelAtEveryCall) {
  FakeAppBuilder builder;
  ASSERT_TRUE(builder.build(pravela::test_support::config_with_texts(), PermissionTable{}));
  FakeApp& app = builder.app();
  // This handle is kept through the close and the rebuild below. It does not keep the window
  // alive, because it finds its window by label whenever it is used.
  auto first = *app.build_window(spec("popup-0"));
  EXPECT_FALSE(app.build_window(spec("popup-0")));  // labels are unique

  app.fire_window_event("popup-0", WindowEventKind::CloseRequested);  // nobody cancels it
  EXPECT_EQ(app.window("popup-0"), nullptr);
  EXPECT_EQ(app.find_window("popup-0"), nullptr);
  EXPECT_EQ(app.closed_windows(), std::vector<std::string>{"popup-0"});
  // With no window under the label, an operation answers with an error and webview_label has no
  // value. The handle itself stays valid to call.
  auto gone = first->show();
  ASSERT_FALSE(gone);
  EXPECT_EQ(first->webview_label(), std::nullopt);

  // The label is free again once its window has closed, so the same build that was refused above
  // now succeeds.
  ASSERT_TRUE(app.build_window(spec("popup-0")));
  EXPECT_TRUE(first->set_title("again"));  // the old handle reaches the new window
  EXPECT_EQ(app.window("popup-0")->title, "again");
}

TEST(FakeApp, AListenerThatCancelsTheCloseKeepsTheWindow) {
  FakeAppBuilder builder;
  // The listener has to be set before build. It must also return nothing, since the ASSERT macros
  // inside it leave the function with a plain return.
  builder.set_window_listener([](App&, Window& window, WindowEvent& event) {
    if (event.kind == WindowEventKind::CloseRequested && window.label() == "main") {
      ASSERT_TRUE(event.cancel_close());
      ASSERT_TRUE(window.hide());
    }
  });
  ASSERT_TRUE(builder.build(pravela::test_support::config_with_texts(), PermissionTable{}));
  FakeApp& app = builder.app();
  ASSERT_TRUE(app.build_window(spec("main")));
  app.fire_window_event("main", WindowEventKind::CloseRequested);
  ASSERT_NE(app.window("main"), nullptr);
  EXPECT_FALSE(app.window("main")->visible);
  // The cancellation is logged on the window like any other operation, and before the hide, so a
  // test can check that the order was kept.
  EXPECT_EQ(app.calls_on("main"), (std::vector<std::string>{"cancel_close()", "hide()"}));
}

TEST(FakeApp, HookTasksRunAfterTheHookHasReturned) {
  FakeApp app;
  std::vector<std::string> order;
  WindowSpec main = spec("main");
  main.on_navigation = [&](const url::Url& target) {
    // The task takes its own copy of the target, because in queued mode it runs after the hook,
    // and the reference the hook was given, are gone.
    app.spawn([&order, target] { order.push_back("task " + target.pathname()); });
    order.push_back("hook returns");
    return NavigationAnswer::Cancel;
  };
  ASSERT_TRUE(app.build_window(std::move(main)));

  // False means the hook cancelled the navigation. In the default mode the spawned task has
  // already run by the time this call returns, but still after the hook's own last step.
  EXPECT_FALSE(app.fire_navigation("main", address("https://backoffice.pravela.test/x")));
  EXPECT_EQ(order, (std::vector<std::string>{"hook returns", "task /x"}));
  EXPECT_EQ(app.window("main")->url, address("https://pravela.test/panel"));  // cancelled

  // From here on spawned tasks wait until run_tasks is called, which lets a test look at the state
  // in between. It returns how many it ran, here 1.
  app.set_task_mode(TaskMode::Queued);
  order.clear();
  EXPECT_FALSE(app.fire_navigation("main", address("https://backoffice.pravela.test/y")));
  EXPECT_EQ(app.pending_tasks(), 1U);
  EXPECT_EQ(order, std::vector<std::string>{"hook returns"});
  EXPECT_EQ(app.run_tasks(), 1U);
  EXPECT_EQ(order, (std::vector<std::string>{"hook returns", "task /y"}));
}

TEST(FakeApp, NavigatePassesThroughTheWindowsOwnHook) {
  FakeApp app;
  WindowSpec main = spec("main");
  main.on_navigation = [](const url::Url& target) {
    return target.hostname() == "pravela.test" ? NavigationAnswer::Proceed
                                               : NavigationAnswer::Cancel;
  };
  auto window = *app.build_window(std::move(main));
  ASSERT_TRUE(window->navigate(address("https://pravela.test/panel/a")));
  EXPECT_EQ(app.window("main")->url, address("https://pravela.test/panel/a"));
  // Navigating succeeds even though the hook cancels it, so the result does not tell whether the
  // page changed. Only the address in the state does, and it stays at the earlier page.
  ASSERT_TRUE(window->navigate(address("https://other.test/")));
  EXPECT_EQ(app.window("main")->url, address("https://pravela.test/panel/a"));
}

TEST(FakeApp, AServedNewWindowShowsTheTargetInTheRequestersEnvironment) {
  FakeApp app;
  WindowSpec main = spec("main");
  // The hook builds the popup itself and hands it over in its answer. It starts at about:blank,
  // and the fake moves it to the requested address once it is served. The environment must be
  // copied from the features, since the popup is expected to share the requester's.
  main.on_new_window = [&app](const url::Url&, const NewWindowFeatures& features) {
    WindowSpec popup = spec("popup-0", "about:blank");
    popup.inner_size = features.inner_size;
    popup.environment = features.environment;
    auto built = app.build_window(std::move(popup));
    return built ? NewWindowAnswer::serve(*built) : NewWindowAnswer::deny();
  };
  ASSERT_TRUE(app.build_window(std::move(main)));
  NewWindowAnswer answer =
      app.fire_new_window("main", address("https://pravela.test/print"), LogicalSize{400, 300});
  ASSERT_NE(answer.window, nullptr);
  const FakeWindowState* popup = app.window("popup-0");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->url, address("https://pravela.test/print"));
  // No scale factor was set in this test, so 400x300 logical is also 400x300 physical.
  EXPECT_EQ(popup->inner_size, (PhysicalSize{400, 300}));
  EXPECT_EQ(app.environment_of("popup-0"), app.environment_of("main"));
  // Two missing environments would compare equal too, so the check above means something only
  // together with this one.
  EXPECT_NE(app.environment_of("main"), nullptr);
}

TEST(FakeAppBuilder, ASecondProcessForwardsItsCommandLineAndRunsNothing) {
  FakeAppBuilder builder;
  bool setup_ran = false;
  builder.install(SingleInstanceGuard{});
  builder.set_setup([&](App&) -> Status {
    setup_ran = true;
    return {};
  });
  builder.set_command_line({"pravela-desktop", "pravela://panel/a"}, "/home/u");
  builder.set_other_instance_running(true);
  auto runner = builder.build(pravela::test_support::config_with_texts(), PermissionTable{});
  ASSERT_TRUE(runner);
  // The run ends at once with code 0, having handed its arguments and working directory to the
  // instance already running. Setup is skipped, so no window is ever built.
  EXPECT_EQ((*runner)->run(), 0);
  EXPECT_FALSE(setup_ran);
  ASSERT_TRUE(builder.forwarded());
  EXPECT_EQ(builder.forwarded()->argv,
            (std::vector<std::string>{"pravela-desktop", "pravela://panel/a"}));
  EXPECT_EQ(builder.forwarded()->cwd, "/home/u");
  EXPECT_TRUE(builder.app().window_labels().empty());
}

TEST(FakeAppBuilder, AFailingSetupEndsTheRunWithTheShellsMessage) {
  FakeAppBuilder builder;
  // Setup builds a window before it fails, so the run has to end with code 1 even when there is
  // already something on screen.
  builder.set_setup([](App& app) -> Status {
    (void)app.build_window(spec("main"));
    return fail("tray unavailable");
  });
  auto runner = builder.build(pravela::test_support::config_with_texts(), PermissionTable{});
  ASSERT_TRUE(runner);
  EXPECT_EQ((*runner)->run(), 1);
  EXPECT_EQ(builder.app().fatal_message(), "Failed to setup app: tray unavailable");

  FakeAppBuilder broken;
  broken.fail_build("no display");
  auto failed = broken.build(pravela::test_support::config_with_texts(), PermissionTable{});
  // A failure in build comes back as the error of build itself, with its text unchanged and no
  // runner to run. A failing setup instead shows up in run's exit code and in a fatal message with
  // a prefix.
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "no display");
}

TEST(FakeApp, SecondLaunchAnnouncesItsDeepLinkBeforeTheGuardsCallback) {
  FakeAppBuilder builder;
  std::vector<std::string> seen;
  builder.install(
      SingleInstanceGuard{[&](App&, const std::vector<std::string>& argv, const std::string& cwd) {
        seen.push_back("second launch " + std::to_string(argv.size()) + " " + cwd);
      }});
  builder.install(DeepLinkComponent{});
  builder.set_command_line({"pravela-desktop", "pravela://panel/start"});
  builder.set_setup([&](App& app) -> Status {
    app.on_deep_link([&](App&, std::string_view payload) { seen.emplace_back(payload); });
    return {};
  });
  ShellConfig config = pravela::test_support::config_with_texts();
  config.deep_link_schemes = {"pravela"};
  auto runner = builder.build(config, PermissionTable{});
  ASSERT_TRUE(runner);
  // Setup succeeded and nothing asked to exit, so run answers with this marker rather than an exit
  // code, and the app can still be driven.
  EXPECT_EQ((*runner)->run(), FakeApp::kStillRunning);
  FakeApp& app = builder.app();

  auto launch = app.launch_urls();
  ASSERT_TRUE(launch);
  ASSERT_EQ(launch->size(), 1U);
  EXPECT_EQ(launch->front().href(), "pravela://panel/start");

  app.second_launch({"pravela-desktop", "pravela://panel/a"}, "/tmp");
  // With a third argument the link is not announced, so only the guard's callback adds an entry.
  // The first launch adds two, the payload as a JSON list and then the callback's line, which
  // makes three in all. The argument count includes the program's name.
  app.second_launch({"pravela-desktop", "pravela://panel/a", "extra"}, "/");
  EXPECT_EQ(seen, (std::vector<std::string>{R"(["pravela://panel/a"])", "second launch 2 /tmp",
                                            "second launch 3 /"}));
}

TEST(FakeApp, TrayAndMenuEventsReachTheirHandlers) {
  FakeApp app;
  std::vector<std::string> seen;
  auto open = app.create_menu_item("open", "Abrir a Pravela", shell::MenuItemState::Enabled);
  auto quit = app.create_menu_item("quit", "Sair", shell::MenuItemState::Enabled);
  ASSERT_TRUE(open && quit);
  auto menu = app.create_menu({*open, *quit});
  ASSERT_TRUE(menu);
  TraySpec tray{.id = "pravela",
                .tooltip = "Pravela",
                .images = {},
                .menu = *menu,
                .menu_on_left_click = false,
                .on_menu_event =
                    [&](App& a, std::string_view id) {
                      if (id == "quit") a.exit(0);
                    },
                .on_icon_event =
                    [&](App&, const TrayIconEvent& event) {
                      seen.push_back(event.button == MouseButton::Left ? "left" : "other");
                    }};
  ASSERT_TRUE(app.build_tray(std::move(tray)));
  // The refused call is still logged, with an empty name because the spec has no id. This is why
  // build_tray appears twice in the log below.
  EXPECT_FALSE(app.build_tray(TraySpec{}));  // one tray icon

  app.click_tray(TrayIconEvent{.kind = TrayEventKind::Click,
                               .button = MouseButton::Left,
                               .state = ButtonState::Released,
                               .position = {}});
  // The choice goes to the menu handler alone, so seen keeps just the click. Exiting only records
  // code 0 here, and the test goes on using the app.
  app.choose_menu_item("quit");
  EXPECT_EQ(seen, std::vector<std::string>{"left"});
  EXPECT_EQ(app.exit_code(), 0);
  ASSERT_TRUE(app.tray());
  EXPECT_EQ(app.tray()->menu.items.size(), 2U);
  EXPECT_EQ(app.calls(),
            (std::vector<std::string>{"app.create_menu_item(open, Abrir a Pravela, enabled)",
                                      "app.create_menu_item(quit, Sair, enabled)",
                                      "app.create_menu(open, quit)", "app.build_tray(pravela)",
                                      "app.build_tray()", "app.exit(0)"}));
}

TEST(FakeApp, FacilitiesRecordWhatTheyWereAskedOrFail) {
  FakeApp app;
  EXPECT_TRUE(app.open_with_default_handler("mailto:a@b.test"));
  EXPECT_TRUE(app.show_notification("Download concluído", "O arquivo está na pasta Downloads."));
  app.fail("app.show_notification", "ServiceUnknown");
  auto failed = app.show_notification("x", "y");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "ServiceUnknown");
  // Only what succeeded is recorded: the notification that failed is missing from the list below,
  // so a test can tell shown from merely attempted.
  EXPECT_EQ(app.opened(), std::vector<std::string>{"mailto:a@b.test"});
  EXPECT_EQ(app.notifications(),
            (std::vector<FakeNotification>{
                {"Download concluído", "O arquivo está na pasta Downloads."}}));
  // Without the deep-link component there are no launch URLs to ask for.
  EXPECT_FALSE(app.launch_urls());
}

}  // namespace
}  // namespace pravela::shell::fake
