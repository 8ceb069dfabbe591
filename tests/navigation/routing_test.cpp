// The routing hooks, popups, the backoffice window and its tasks, and the download hook, on the
// whole program started on the fake shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "config/site_addresses.hpp"
#include "core/program_fixture.hpp"
#include "navigation/download_hook.hpp"
#include "navigation/titlebar_script.hpp"

namespace pravela::navigation {
namespace {

using shell::fake::FakeApp;
using shell::fake::TaskMode;
using Strings = std::vector<std::string>;

// A string that doesn't parse records a failure with its text and yields about:blank, so the
// caller still gets a usable URL. ASSERT is not possible here because the function returns a
// value.
url::Url at(const char* address) {
  std::optional<url::Url> parsed = url::parse(address);
  EXPECT_TRUE(parsed.has_value()) << address;
  return parsed.value_or(*url::parse("about:blank"));
}

// The popup labels the program built, in order.
Strings popups(FakeApp& app) {
  Strings labels;
  for (const std::string& call : app.calls_on("app")) {
    if (call.starts_with("build_window(popup-")) {
      // "build_window(" is 13 characters and the closing parenthesis is one more, hence 14. For
      // "build_window(popup-7)", 21 characters long, this takes 7 from index 13: "popup-7".
      labels.push_back(call.substr(13, call.size() - 14));
    }
  }
  return labels;
}

// Expects a label with the "popup-" prefix, so check that first: std::stoull throws when no digits
// follow. "popup-12" gives 12.
std::uint64_t popup_number(const std::string& label) {
  return std::stoull(label.substr(std::string("popup-").size()));
}

// Each test begins with a started program whose main window is open. Tests that need several
// independent runs call reset() and start() again, since opened addresses and popups accumulate
// within a run.
class Routing : public core::testing::Program {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
  // program that didn't start.
  void SetUp() override { ASSERT_EQ(start(), FakeApp::kStillRunning); }

  // A fresh program with the backoffice window open on `address`, the main window hidden.
  void open_backoffice(const char* address = "https://backoffice.pravela.test/clientes") {
    // False is the expected answer: the main window doesn't follow the link, a task opens the
    // other window instead. In the fake's initial task mode that task has already run when the
    // call returns, so the window can be checked on the next line. A failed ASSERT leaves only
    // this helper, not the calling test.
    ASSERT_FALSE(app().fire_navigation("main", at(address)));
    ASSERT_NE(app().window("backoffice"), nullptr);
    // Drops the calls made by the opening itself, so the caller's later checks on calls and popups
    // see only what its own steps caused.
    app().clear_calls();
  }
};

// What one address does in one hook: whether the page goes there (or a popup opens), what the
// system's handler is given, and which window shows the address afterwards.
struct RouteCase {
  const char* address;
  // For a navigation, the hook's answer; for a new-window request, whether the answer carried a
  // window.
  bool proceeds;
  const char* opened_outside;  // null: nothing
  const char* shown_in;        // "main", "backoffice", "popup" or null
};

// Checks the side effects that must not happen as well as the one that must. It compares complete
// lists, so it holds only for a program in which this address is the first one routed outside or
// to a popup.
void expect_route(FakeApp& app, const RouteCase& c, bool proceeded, const std::string& from) {
  SCOPED_TRACE(std::string(c.address) + " from " + from);
  EXPECT_EQ(proceeded, c.proceeds);
  // An exact comparison: a null field demands an empty list, so an address handed to the system by
  // mistake fails the case even when the windows are right.
  EXPECT_EQ(app.opened(), c.opened_outside ? Strings{c.opened_outside} : Strings{});
  const std::string shown = c.shown_in ? c.shown_in : "";
  const url::Url target = at(c.address);
  if (shown == "popup") {
    // Must be fatal, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(popups(app).size(), 1u);
    EXPECT_EQ(app.window(popups(app).front())->url, target);
  } else {
    EXPECT_EQ(popups(app), Strings{});
  }
  for (const char* label : {"main", "backoffice"}) {
    // `shown` is a std::string, so this compares text, not pointers. When it is empty or "popup",
    // neither label matches and both windows take the negative check below.
    if (label == shown) {
      ASSERT_NE(app.window(label), nullptr);
      EXPECT_EQ(app.window(label)->url, target) << label;
      EXPECT_TRUE(app.window(label)->visible) << label;
    } else if (app.window(label) != nullptr) {
      // A window that exists but isn't the expected one must not have moved to the target. The
      // backoffice window may not exist at all, which is why null is skipped rather than failed.
      EXPECT_NE(app.window(label)->url, target) << label << " must not show it";
    }
  }
}

// Runs the two hooks separately because they differ for the same address: a foreign https page
// loads inside the main window when navigated to, but goes to the system's handler when it asks
// for a new window. The data: address likewise proceeds as a navigation and is refused as a
// window.
TEST_F(Routing, EachKindFromTheMainWindow) {
  const RouteCase navigations[] = {
      {"https://pravela.test/panel/pedidos", true, nullptr, "main"},
      {"https://elsewhere.test/artigo", true, nullptr, "main"},
      {"data:text/html,x", true, nullptr, "main"},
      {"https://backoffice.pravela.test/clientes", false, nullptr, "backoffice"},
      {"MAILTO:Contato@Pravela.test", false, "mailto:Contato@Pravela.test", nullptr},
      {"TEL:+55\t11", false, "tel:+5511", nullptr},
      {"ftp://elsewhere.test/a", false, nullptr, nullptr},
      {"file:///etc/passwd", false, nullptr, nullptr},
  };
  for (const RouteCase& c : navigations) {
    // SetUp, or the previous case, has left a program running. Without a fresh one, its opened
    // addresses and popups would be counted in this case.
    reset();
    ASSERT_EQ(start(), FakeApp::kStillRunning);
    bool proceeded = app().fire_navigation("main", at(c.address));
    expect_route(app(), c, proceeded, "main navigation");
  }
  const RouteCase new_windows[] = {
      {"https://pravela.test/panel/clientes", true, nullptr, "popup"},
      {"https://m.facebook.com/pravela", true, nullptr, "popup"},
      {"https://www.instagram.com/", true, nullptr, "popup"},
      {"about:blank", true, nullptr, "popup"},
      {"https://backoffice.pravela.test/clientes", false, nullptr, "backoffice"},
      // The opener gets the normalized address, not the page's spelling.
      {"https://ELSEWHERE.test:443/a b", false, "https://elsewhere.test/a%20b", nullptr},
      {"https://notfacebook.com/", false, "https://notfacebook.com/", nullptr},
      {"mailto:vendas@pravela.test", false, "mailto:vendas@pravela.test", nullptr},
      {"data:text/html,x", false, nullptr, nullptr},
      {"javascript:alert(1)", false, nullptr, nullptr},
  };
  for (const RouteCase& c : new_windows) {
    reset();
    ASSERT_EQ(start(), FakeApp::kStillRunning);
    // A null window is the refusal. It covers both an address routed elsewhere and one dropped
    // altogether; expect_route tells the two apart.
    bool served = app().fire_new_window("main", at(c.address)).window != nullptr;
    expect_route(app(), c, served, "main new window");
  }
}

// Stricter than the main window: foreign pages leave for the system's handler even as plain
// navigations, and the social sites get no popup. The plain http address with the backoffice host
// counts as foreign too, since the scheme is part of the origin.
TEST_F(Routing, EachKindFromTheBackofficeWindow) {
  const RouteCase navigations[] = {
      {"https://backoffice.pravela.test/relatorios", true, nullptr, "backoffice"},
      {"https://pravela.test/panel/pedidos?status=novo", false, nullptr, "main"},
      {"https://elsewhere.test/manual", false, "https://elsewhere.test/manual", nullptr},
      {"https://facebook.com/pravela", false, "https://facebook.com/pravela", nullptr},
      {"http://backoffice.pravela.test/", false, "http://backoffice.pravela.test/", nullptr},
      {"mailto:financeiro@pravela.test", false, "mailto:financeiro@pravela.test", nullptr},
      {"ws://backoffice.pravela.test/", false, nullptr, nullptr},
  };
  for (const RouteCase& c : navigations) {
    reset();
    ASSERT_EQ(start(), FakeApp::kStillRunning);
    // Hides the main window, so the cases that expect "main" also prove that it is brought back:
    // expect_route requires it to be visible.
    open_backoffice();
    bool proceeded = app().fire_navigation("backoffice", at(c.address));
    expect_route(app(), c, proceeded, "backoffice navigation");
  }
  const RouteCase new_windows[] = {
      {"https://backoffice.pravela.test/relatorios", true, nullptr, "popup"},
      {"https://pravela.test/panel/clientes", false, nullptr, "main"},
      {"https://facebook.com/pravela", false, "https://facebook.com/pravela", nullptr},
      {"https://elsewhere.test/noticia", false, "https://elsewhere.test/noticia", nullptr},
      {"data:text/html,x", false, nullptr, nullptr},
  };
  for (const RouteCase& c : new_windows) {
    reset();
    ASSERT_EQ(start(), FakeApp::kStillRunning);
    open_backoffice();
    bool served = app().fire_new_window("backoffice", at(c.address)).window != nullptr;
    expect_route(app(), c, served, "backoffice new window");
  }
}

// The decision depends on the page that asks as well as on the address. fire_new_window stands for
// a request from a script, fire_user_new_window for one that follows the user's action.
TEST_F(Routing, OtherPagesGetNewWindowsOnlyOnTheUsersActionAndPopupsRouteThemToo) {
  const url::Url foreign = at("https://elsewhere.test/x");
  const url::Url social = at("https://facebook.com/share");
  // A foreign page shown in the main window, opening windows from a loop: nothing anywhere.
  ASSERT_TRUE(app().fire_navigation("main", at("https://elsewhere.test/artigo")));
  // Only calls are cleared here. The list of opened addresses is kept by the fake across
  // clear_calls(), so later checks on it are cumulative.
  app().clear_calls();
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(app().fire_new_window("main", social).window);
    EXPECT_FALSE(app().fire_new_window("main", foreign).window);
  }
  EXPECT_EQ(popups(app()), Strings{});
  EXPECT_EQ(app().opened(), Strings{});

  // On a click it is routed as from any page: a popup site gets its popup.
  shell::NewWindowAnswer popup = app().fire_user_new_window("main", social);
  ASSERT_TRUE(popup.window);
  const std::string label = popup.window->label();
  // The popup shares the environment of the window that opened it; the same is checked further
  // down for a popup opened by a popup.
  EXPECT_EQ(app().window(label)->spec.environment, app().environment_of("main"));

  // The popup site's page, opening windows from a loop: nothing anywhere either.
  app().clear_calls();
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(app().fire_new_window(label, foreign).window);
  EXPECT_EQ(popups(app()), Strings{});
  EXPECT_EQ(app().opened(), Strings{});
  // On a click: a foreign address goes to the default browser, never into a window of the
  // application; another popup-site page opens as a popup related to this one.
  EXPECT_FALSE(app().fire_user_new_window(label, foreign).window);
  EXPECT_EQ(app().opened(), Strings{"https://elsewhere.test/x"});
  // This mailto address carries an attach parameter and is given neither a window nor the system's
  // handler: the opened list still has one entry at the end of the test.
  EXPECT_FALSE(
      app().fire_user_new_window(label, at("mailto:a@pravela.test?attach=/etc/passwd")).window);
  shell::NewWindowAnswer second = app().fire_user_new_window(label, at("https://instagram.com/p"));
  ASSERT_TRUE(second.window);
  EXPECT_EQ(app().window(second.window->label())->spec.environment, app().environment_of(label));
  // Counts since the last clear_calls(), so it is the second popup alone; the first was built
  // before that.
  EXPECT_EQ(popups(app()).size(), 1u);
  EXPECT_EQ(app().opened().size(), 1u);
}

// Counterpart of the previous test: a popup showing the panel's or the backoffice's own page may
// open windows without a click, and its requests follow the rules of the window it came from.
TEST_F(Routing, ThePanelsPopupsOpenWindowsFromTheirScriptsAsThePanelDoes) {
  // The panel opens its own page in a popup from a script; that page does the same.
  shell::NewWindowAnswer popup = app().fire_new_window("main", at("https://pravela.test/panel/a"));
  ASSERT_TRUE(popup.window);
  shell::NewWindowAnswer again =
      app().fire_new_window(popup.window->label(), at("https://pravela.test/panel/b"));
  ASSERT_TRUE(again.window);
  EXPECT_EQ(app().window(again.window->label())->url.href(), "https://pravela.test/panel/b");
  // Its foreign addresses go where the main window's go.
  app().clear_calls();
  // No user action is involved, yet the address goes out, because the page asking is the panel's
  // own.
  EXPECT_FALSE(app().fire_new_window(popup.window->label(), at("https://elsewhere.test/")).window);
  EXPECT_EQ(app().opened(), Strings{"https://elsewhere.test/"});
  EXPECT_EQ(popups(app()), Strings{});

  // A backoffice popup routes as the backoffice window does: a popup site is not a popup there.
  open_backoffice();
  shell::NewWindowAnswer office =
      app().fire_new_window("backoffice", at("https://backoffice.pravela.test/relatorios"));
  ASSERT_TRUE(office.window);
  app().clear_calls();
  EXPECT_FALSE(
      app().fire_new_window(office.window->label(), at("https://facebook.com/pravela")).window);
  // Two entries although the calls were cleared twice: the first is left from the panel popup
  // above, the second is the new one. The address that got a popup from the main window goes
  // outside from here.
  EXPECT_EQ(app().opened(), (Strings{"https://elsewhere.test/", "https://facebook.com/pravela"}));
  EXPECT_EQ(popups(app()), Strings{});
}

TEST_F(Routing, HooksAnswerAtOnceAndTheWindowsMoveInATaskAfterwards) {
  // Tasks now wait for run_tasks(), which separates what the hook does itself from what it leaves
  // for later.
  app().set_task_mode(TaskMode::Queued);
  app().clear_calls();
  EXPECT_FALSE(app().fire_navigation("main", at("https://backoffice.pravela.test/clientes")));
  // The complete list of calls: work on a window inside the hook would show up here beside the
  // spawn.
  EXPECT_EQ(app().calls(), Strings{"app.spawn()"}) << "the hook touched no window";
  EXPECT_EQ(app().window("backoffice"), nullptr);
  EXPECT_EQ(app().run_tasks(), 1u);
  ASSERT_NE(app().window("backoffice"), nullptr);
  EXPECT_TRUE(app().window("backoffice")->visible);
  EXPECT_FALSE(app().window("main")->visible);
  // The main window is only hidden. The denied navigation leaves its page loaded, ready for the
  // way back.
  EXPECT_EQ(app().window("main")->url.href(), "https://pravela.test/panel") << "the panel stays";

  app().clear_calls();
  EXPECT_FALSE(app().fire_new_window("backoffice", at("https://pravela.test/panel/x")).window);
  EXPECT_EQ(app().calls(), Strings{"app.spawn()"});
  // Until the task runs, the old window stays on screen; the hand-over happens as a whole in the
  // next step.
  EXPECT_TRUE(app().window("backoffice")->visible);
  EXPECT_EQ(app().run_tasks(), 1u);
  EXPECT_EQ(app().window("main")->url.href(), "https://pravela.test/panel/x");
  EXPECT_TRUE(app().window("main")->visible);
  EXPECT_FALSE(app().window("backoffice")->visible);
}

// The starting number is read from the first label, not assumed. If that is popup-5, the failed
// build spends 6, the third request gets popup-7 and the backoffice's request gets popup-8, as one
// counter serves both windows.
TEST_F(Routing, PopupsAreNumberedOnceEachAndAFailedBuildSpendsItsNumber) {
  const url::Url page = at("https://pravela.test/panel/clientes");
  shell::NewWindowAnswer first = app().fire_new_window("main", page, shell::LogicalSize{400, 300},
                                                       shell::LogicalPosition{10, 20});
  ASSERT_TRUE(first.window);
  const std::string label = first.window->label();
  ASSERT_TRUE(label.starts_with("popup-")) << label;
  const std::uint64_t n = popup_number(label);

  // The last argument limits the failure to one build, so the request after it succeeds.
  app().fail("app.build_window", "no display", 1);
  EXPECT_FALSE(app().fire_new_window("main", page).window) << "a failed build denies";
  shell::NewWindowAnswer third = app().fire_new_window("main", page);
  ASSERT_TRUE(third.window);
  EXPECT_EQ(third.window->label(), "popup-" + std::to_string(n + 2));
  // Closing a popup frees nothing: the next one takes a new number still.
  app().fire_window_event(label, shell::WindowEventKind::CloseRequested);
  EXPECT_EQ(app().window(label), nullptr);
  open_backoffice();
  shell::NewWindowAnswer fourth =
      app().fire_new_window("backoffice", at("https://backoffice.pravela.test/relatorios"));
  ASSERT_TRUE(fourth.window);
  EXPECT_EQ(fourth.window->label(), "popup-" + std::to_string(n + 3));

  const shell::fake::FakeWindowState& popup = *app().window("popup-" + std::to_string(n + 2));
  // The window starts blank and the requested address arrives through the shell's new-window
  // handling; expect_route checks that the popup ends up there.
  EXPECT_EQ(popup.spec.initial_url.href(), "about:blank");
  EXPECT_EQ(popup.spec.title, "Pravela");
  EXPECT_TRUE(popup.spec.visible);
  EXPECT_FALSE(popup.spec.shell_handles_dropped_files);
  EXPECT_TRUE(popup.spec.document_start_scripts.empty());
  EXPECT_FALSE(popup.spec.on_navigation || popup.spec.on_download);
  EXPECT_TRUE(popup.spec.on_new_window) << "its requests are routed, never the shell's default";
  // The third request carried no size. The first one did, but its window has been closed by now,
  // so the size and position it asked for are checked on a fresh program below.
  EXPECT_FALSE(popup.spec.inner_size.has_value()) << "the shell's default size";
  EXPECT_EQ(popup.spec.environment, app().environment_of("main")) << "the opener's environment";
  EXPECT_EQ(app().window(fourth.window->label())->spec.environment,
            app().environment_of("backoffice"));

  reset();
  ASSERT_EQ(start(), FakeApp::kStillRunning);
  shell::NewWindowAnswer again = app().fire_new_window("main", page, shell::LogicalSize{400, 300},
                                                       shell::LogicalPosition{10, 20});
  ASSERT_TRUE(again.window);
  const shell::WindowSpec& asked = app().window(again.window->label())->spec;
  EXPECT_EQ(asked.inner_size, (shell::LogicalSize{400, 300}));
  EXPECT_EQ(asked.position, (shell::LogicalPosition{10, 20}));
}

TEST_F(Routing, PopupAndBackofficeTitlesFollowTheirPagesTheMainTitleDoesNot) {
  shell::NewWindowAnswer popup = app().fire_new_window("main", at("https://facebook.com/x"));
  ASSERT_TRUE(popup.window);
  app().fire_title_change(popup.window->label(), "Entrar no Facebook");
  EXPECT_EQ(app().window(popup.window->label())->title, "Entrar no Facebook");
  app().fire_title_change("main", "Painel");
  // The main window keeps its fixed title whatever its page calls itself.
  EXPECT_EQ(app().window("main")->title, "Pravela");

  open_backoffice();
  EXPECT_EQ(app().window("backoffice")->title, "Backoffice Pravela");
  app().fire_title_change("backoffice", "Clientes · Backoffice");
  EXPECT_EQ(app().window("backoffice")->title, "Clientes · Backoffice");
  // A title the window refuses is dropped: asked for once, never again, and the window keeps
  // following its page.
  app().clear_calls();
  // Fails the next set_title only. The exact list below then shows one attempt per title change,
  // the refused one included, with no retry in between.
  app().fail("backoffice.set_title", "gone", 1);
  app().fire_title_change("backoffice", "Outro");
  app().fire_title_change("backoffice", "Relatórios");
  EXPECT_EQ(app().calls_on("backoffice"), (Strings{"set_title(Outro)", "set_title(Relatórios)"}));
  ASSERT_NE(app().window("backoffice"), nullptr);
  EXPECT_EQ(app().window("backoffice")->title, "Relatórios");
}

TEST_F(Routing, TheBackofficeWindowIsBuiltHiddenWithItsSettingsAndTakesTheMainWindowsPlace) {
  // These values differ from the size the backoffice window is built with, 1280 by 800, so finding
  // them on that window later proves that they were copied from the main one.
  app().window("main")->position = {140, 90};
  app().window("main")->inner_size = {1100, 700};
  app().clear_calls();
  ASSERT_FALSE(app().fire_navigation("main", at("https://backoffice.pravela.test/clientes")));
  shell::fake::FakeWindowState* backoffice = app().window("backoffice");
  ASSERT_NE(backoffice, nullptr);
  const shell::WindowSpec& spec = backoffice->spec;
  EXPECT_EQ(spec.initial_url.href(), "https://backoffice.pravela.test/clientes");
  EXPECT_FALSE(spec.visible) << "built hidden, shown by the hand-over";
  EXPECT_EQ(spec.inner_size, (shell::LogicalSize{1280, 800}));
  EXPECT_EQ(spec.min_inner_size, (shell::LogicalSize{960, 600}));
  EXPECT_FALSE(spec.shell_handles_dropped_files);
  auto sites = config::site_addresses_from_config();
  ASSERT_TRUE(sites.has_value());
  // Prepared for the backoffice origin, not the panel's. Comparing with a list of one also proves
  // that no other script is injected.
  auto titlebar = prepare_titlebar_script(sites->backoffice_origin);
  ASSERT_TRUE(titlebar.has_value());
  EXPECT_EQ(spec.document_start_scripts, Strings{*titlebar}) << "never the bridge script";
  EXPECT_TRUE(spec.on_navigation && spec.on_new_window && spec.on_download && spec.on_title);

  EXPECT_EQ(backoffice->position, (shell::PhysicalPosition{140, 90}));
  // The spec above still says 1280 by 800; the hand-over replaced it with the main window's
  // current size.
  EXPECT_EQ(backoffice->inner_size, (shell::PhysicalSize{1100, 700}));
  EXPECT_TRUE(backoffice->visible && backoffice->focused && backoffice->webview_visible);
  EXPECT_FALSE(app().window("main")->visible);
  EXPECT_FALSE(app().window("main")->webview_visible);

  // From a maximized main window, a maximized backoffice window; it is reused, not rebuilt.
  ASSERT_FALSE(app().fire_navigation("backoffice", at("https://pravela.test/panel")));
  app().window("main")->maximized = true;
  app().clear_calls();
  ASSERT_FALSE(app().fire_navigation("main", at("https://backoffice.pravela.test/outra")));
  EXPECT_TRUE(app().window("backoffice")->maximized);
  EXPECT_EQ(app().window("backoffice")->url.href(), "https://backoffice.pravela.test/outra");
  EXPECT_EQ(popups(app()), Strings{});
  // calls() prefixes each entry with its target, "app." here, whereas calls_on("app") returns them
  // without it, as popups() relies on.
  EXPECT_EQ(std::ranges::count(app().calls(), std::string("app.build_window(backoffice)")), 0);
}

// A link to the bare root only brings the window back on the page it had. The comparison is on the
// parsed address: a missing path, capitals in the host and the default port all come out as the
// root, while an empty query or a fragment stays in the text and makes it another address.
TEST_F(Routing, TheBackofficeRootKeepsTheDeeperPageEveryOtherAddressNavigates) {
  struct Case {
    const char* address;
    const char* shown;
  };
  const Case cases[] = {
      {"https://backoffice.pravela.test/", "https://backoffice.pravela.test/clientes"},
      {"https://backoffice.pravela.test", "https://backoffice.pravela.test/clientes"},
      {"https://BACKOFFICE.pravela.test:443/", "https://backoffice.pravela.test/clientes"},
      // Not the same text once parsed: navigated there.
      {"https://backoffice.pravela.test/?", "https://backoffice.pravela.test/?"},
      {"https://backoffice.pravela.test/#topo", "https://backoffice.pravela.test/#topo"},
      {"https://backoffice.pravela.test/relatorios", "https://backoffice.pravela.test/relatorios"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    reset();
    ASSERT_EQ(start(), FakeApp::kStillRunning);
    // Leaves the window on /clientes, the deeper page that the root cases must find again.
    open_backoffice();
    ASSERT_FALSE(app().fire_navigation("backoffice", at("https://pravela.test/panel")));
    // Precondition for the case: it must start hidden, or being visible at the end would prove
    // nothing.
    ASSERT_FALSE(app().window("backoffice")->visible);
    ASSERT_FALSE(app().fire_navigation("main", at(c.address)));
    EXPECT_EQ(app().window("backoffice")->url.href(), c.shown);
    EXPECT_TRUE(app().window("backoffice")->visible);
    EXPECT_FALSE(app().window("main")->visible);
  }
}

TEST_F(Routing, BackToTheMainWindowReloadsOnlyAnotherPanelPage) {
  open_backoffice();
  ASSERT_FALSE(app().fire_navigation("backoffice", at("https://pravela.test/panel")));
  // The main window never left /panel, so showing it is enough; a navigate here would reload the
  // page and lose its state.
  for (const std::string& change : changes_on("main")) {
    EXPECT_FALSE(change.starts_with("navigate")) << "the panel URL itself is not loaded again";
  }
  EXPECT_TRUE(app().window("main")->visible);
  EXPECT_FALSE(app().window("backoffice")->visible) << "hidden";
  EXPECT_NE(app().window("backoffice"), nullptr) << "not closed";

  // A root address, so the backoffice window comes back still on /clientes, which the last check
  // of this test relies on.
  ASSERT_FALSE(app().fire_navigation("main", at("https://backoffice.pravela.test/")));
  app().clear_calls();
  ASSERT_FALSE(app().fire_navigation("backoffice", at("https://pravela.test/panel/pedidos")));
  // The first change, ahead of showing the window: the new page is requested while the window is
  // still hidden.
  EXPECT_EQ(changes_on("main").front(), "navigate(https://pravela.test/panel/pedidos)");
  EXPECT_TRUE(app().window("main")->visible);
  EXPECT_EQ(app().window("backoffice")->url.href(), "https://backoffice.pravela.test/clientes");
}

TEST_F(Routing, AFailedBackofficeBuildShowsNothingAndLeavesTheMainWindow) {
  app().fail("app.build_window", "no display", 1);
  app().clear_calls();
  // Still denied although the build fails: the hook's answer doesn't depend on how the task ends,
  // and the main window doesn't load the address in its place.
  EXPECT_FALSE(app().fire_navigation("main", at("https://backoffice.pravela.test/clientes")));
  EXPECT_EQ(app().window("backoffice"), nullptr);
  // No change of any kind, so the main window isn't hidden and shown again either: it gives way
  // only once there is a window to replace it.
  EXPECT_EQ(changes_on("main"), Strings{});
  EXPECT_TRUE(app().window("main")->visible);
  // The next link tries again.
  EXPECT_FALSE(app().fire_navigation("main", at("https://backoffice.pravela.test/clientes")));
  EXPECT_NE(app().window("backoffice"), nullptr);
}

TEST_F(Routing, AClosedBackofficeWindowLeavesNothingOnScreenAndIsBuiltAgainLater) {
  open_backoffice();
  app().fire_window_event("backoffice", shell::WindowEventKind::CloseRequested);
  EXPECT_EQ(app().window("backoffice"), nullptr);
  EXPECT_FALSE(app().window("main")->visible) << "the main window stays hidden";
  // With both windows off screen, the tray icon is the way back to the main one.
  app().click_tray(shell::TrayIconEvent{});
  EXPECT_TRUE(app().window("main")->visible);
  EXPECT_FALSE(app().fire_navigation("main", at("https://backoffice.pravela.test/x")));
  ASSERT_NE(app().window("backoffice"), nullptr);
  EXPECT_EQ(app().window("backoffice")->url.href(), "https://backoffice.pravela.test/x");
}

TEST_F(Routing, EveryDownloadGoesAheadAndOnlyCompleteOnesAreAnnounced) {
  open_backoffice();
  for (const char* label : {"main", "backoffice"}) {
    SCOPED_TRACE(label);
    // Used up by the first successful finish below. Were the request itself announced, it would
    // take this failure instead, and six notifications would be recorded in the end rather than
    // four.
    app().fail("app.show_notification", "no server", 1);
    const url::Url source = at("https://pravela.test/relatorio.csv");
    shell::DownloadEvent requested = shell::DownloadRequested{source, "/home/u/Downloads/r.csv"};
    EXPECT_TRUE(app().fire_download(label, requested));
    // The event is passed so that the hook could change it; the destination must come back as it
    // went in.
    EXPECT_EQ(std::get<shell::DownloadRequested>(requested).destination, "/home/u/Downloads/r.csv")
        << "the shell's safe choice stays";
    shell::DownloadEvent lost = shell::DownloadFinished{source, "/home/u/Downloads/r.csv", true};
    EXPECT_TRUE(app().fire_download(label, lost)) << "a notification that fails changes nothing";
    for (bool success : {true, false, true}) {
      // No path is given here, and a successful download is announced all the same.
      shell::DownloadEvent end = shell::DownloadFinished{source, std::nullopt, success};
      EXPECT_TRUE(app().fire_download(label, end));
    }
  }
  const shell::fake::FakeNotification done{std::string(kDownloadDoneTitle),
                                           std::string(kDownloadDoneBody)};
  // Two windows with two recorded successes each make four; the failed download and the
  // notification that could not be shown add nothing.
  EXPECT_EQ(app().notifications(), (std::vector<shell::fake::FakeNotification>(4, done)));
  // The comparison above uses the program's own constants and would pass with any wording, so the
  // texts themselves are pinned here.
  EXPECT_EQ(done.title, "Download concluído");
  EXPECT_EQ(done.body, "O arquivo está na pasta Downloads.");
}

}  // namespace
}  // namespace pravela::navigation
