// Smoke tests of the web side of the GTK shell against the real thing: popups. WebKitGTK pages
// served from loopback, under Xvfb with openbox and a private session bus (with-desktop.sh).
// Every test opens from an opener window of its own, so one failure leaves the others' windows
// alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness.hpp"

namespace pravela::test {
namespace {

using nlohmann::json;

// The new-window requests one opener made; its popups are labelled "<opener>-popup-<n>".
struct PopupLog {
  std::string opener;
  std::vector<std::string> targets;
  int next = 0;
};

shell::NewWindowHook popup_hook(std::shared_ptr<PopupLog> log) {
  return [log](const url::Url& target, const shell::NewWindowFeatures& features) {
    log->targets.push_back(target.href());
    if (target.href().find("denied") != std::string::npos) return shell::NewWindowAnswer::deny();
    shell::WindowSpec spec;
    spec.label = log->opener + "-popup-" + std::to_string(log->next++);
    spec.initial_url = *url::parse("about:blank");
    spec.title = spec.label;
    spec.inner_size = features.inner_size;
    spec.position = features.position;
    spec.environment = features.environment;
    spec.shell_handles_dropped_files = false;
    auto built = app().build_window(std::move(spec));
    return built ? shell::NewWindowAnswer::serve(*built) : shell::NewWindowAnswer::deny();
  };
}

constexpr char kPopupPage[] = R"(<!doctype html><script>
  window.saw = {
    channel: typeof window.__pravelaHost,
    order: window.__order || null,
    gate: Object.getOwnPropertyNames(window).filter(function (n) {
      return n.indexOf('__pravela_gate') === 0; }).length,
    opener: window.opener !== null };
  </script><p>popup</p>)";

// What a popup's page sees when the shell gave it nothing of the opener's: no channel, none
// of the opener's scripts, no gate; only its opener.
const json kNothing = {{"channel", "undefined"}, {"order", nullptr}, {"gate", 0}, {"opener", true}};

struct Opener {
  WebKitWebView* view = nullptr;
  std::shared_ptr<PopupLog> log;

  std::string popup_label(int n) const { return log->opener + "-popup-" + std::to_string(n); }
};

// A window of origin A, with a document-start script of its own, whose new windows become
// popups through popup_hook.
Opener open_opener(const std::string& label) {
  origin_a().serve("/opener.html", page("<!doctype html><p>opener</p>"));
  origin_a().serve("/popup.html", page(kPopupPage));
  origin_b().serve("/popup.html", page(kPopupPage));
  Opener opener;
  opener.log = std::make_shared<PopupLog>();
  opener.log->opener = label;
  shell::WindowSpec spec = principal(label, origin_a().url("/opener.html"));
  spec.document_start_scripts = {"window.__order = ['opener script'];"};
  spec.on_new_window = popup_hook(opener.log);
  opener.view = build_and_load(std::move(spec));
  return opener;
}

// Runs `script` in the opener and answers the view of the popup `label` once it has loaded
// `address`, or null.
WebKitWebView* popup_from(WebKitWebView* opener, const std::string& script,
                          const std::string& label, const std::string& address) {
  evaluate(opener, script);
  WebKitWebView* popup = nullptr;
  if (!wait_until([&] { return (popup = view_titled(label)) != nullptr; })) {
    ADD_FAILURE() << "no popup " << label;
    return nullptr;
  }
  if (!wait_for_page(popup, address)) {
    ADD_FAILURE() << label << " never loaded " << address;
    return nullptr;
  }
  return popup;
}

TEST(Popups, ASameOriginPopupGetsNeitherTheChannelNorTheOpenersScripts) {
  Opener opener = open_opener("same-origin");
  ASSERT_NE(opener.view, nullptr);
  WebKitWebView* popup = popup_from(opener.view, "window.open('/popup.html'); 1",
                                    opener.popup_label(0), origin_a().url("/popup.html"));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(parsed(evaluate(popup, "window.saw")), kNothing);
}

TEST(Popups, TheOpenersHandleWorksBothWays) {
  Opener opener = open_opener("handle");
  ASSERT_NE(opener.view, nullptr);
  WebKitWebView* popup = popup_from(opener.view, "window.popupRef = window.open('/popup.html'); 1",
                                    opener.popup_label(0), origin_a().url("/popup.html"));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(evaluate(opener.view, "window.popupRef.saw.channel + ' ' + window.popupRef.closed"),
            "\"undefined false\"");
  EXPECT_EQ(evaluate(popup, "window.opener.location.pathname"), "\"/opener.html\"");
}

TEST(Popups, TakeTheSizeAndPlaceTheScriptAskedFor) {
  Opener opener = open_opener("features");
  ASSERT_NE(opener.view, nullptr);
  ASSERT_NE(popup_from(opener.view,
                       "window.open('/popup.html', '_blank',"
                       " 'width=400,height=300,left=10,top=20'); 1",
                       opener.popup_label(0), origin_a().url("/popup.html")),
            nullptr);
  auto window = app().find_window(opener.popup_label(0));
  ASSERT_TRUE(window);
  EXPECT_TRUE(wait_until([&] {
    auto size = window->inner_size();
    return size && *size == shell::PhysicalSize{400, 300};
  }));
  EXPECT_TRUE(wait_until([&] {
    return window->outer_position().value_or(shell::PhysicalPosition{}) ==
           shell::PhysicalPosition{10, 20};
  }));
}

TEST(Popups, APopupsOwnNewWindowsAreTheShellsDefaultPopupsGatedOutJustTheSame) {
  Opener opener = open_opener("nested");
  ASSERT_NE(opener.view, nullptr);
  WebKitWebView* popup = popup_from(opener.view, "window.open('/popup.html'); 1",
                                    opener.popup_label(0), origin_a().url("/popup.html"));
  ASSERT_NE(popup, nullptr);
  evaluate(popup, "window.inner = window.open('/popup.html'); 1");
  ASSERT_TRUE(wait_until([&] { return app().find_window("shell-popup-0") != nullptr; }));
  ASSERT_TRUE(wait_until([&] {
    return evaluate(popup, "window.inner.location.pathname + window.inner.document.readyState") ==
           "\"/popup.htmlcomplete\"";
  }));
  EXPECT_EQ(parsed(evaluate(popup, "window.inner.saw")), kNothing);
}

// A popup of origin B, opened by script from an opener of origin A.
WebKitWebView* other_origin_popup(const Opener& opener) {
  return popup_from(opener.view, "window.open('" + origin_b().url("/popup.html") + "'); 1",
                    opener.popup_label(0), origin_b().url("/popup.html"));
}

TEST(Popups, AnotherOriginsPopupGetsNothingEither) {
  Opener opener = open_opener("other-origin");
  ASSERT_NE(opener.view, nullptr);
  WebKitWebView* foreign = other_origin_popup(opener);
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(parsed(evaluate(foreign, "window.saw")), kNothing);
}

// Only the same origin shares the opener's object.
TEST(Popups, AnotherOriginsPopupCannotReachTheOpenersChannel) {
  Opener opener = open_opener("reach");
  ASSERT_NE(opener.view, nullptr);
  WebKitWebView* foreign = other_origin_popup(opener);
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(evaluate(foreign,
                     "(function () { try { window.opener.__pravelaHost.invoke('test.echo', {});"
                     " return 'reached'; } catch (e) { return e.name; } })()"),
            "\"SecurityError\"");
}

// No size was asked for, so the shell's default, not the 100 x 100 that WebKit reports for
// links.
TEST(Popups, ALinkWithATargetGetsTheShellsDefaultSize) {
  Opener opener = open_opener("link");
  ASSERT_NE(opener.view, nullptr);
  evaluate(opener.view,
           "(function () { var a = document.createElement('a'); a.href = '/popup.html';"
           " a.target = '_blank'; document.body.appendChild(a); a.click(); return 1; })()");
  ASSERT_TRUE(wait_until([&] { return view_titled(opener.popup_label(0)) != nullptr; }));
  auto linked = app().find_window(opener.popup_label(0));
  ASSERT_TRUE(linked);
  pump(300);
  auto linked_size = linked->inner_size();
  ASSERT_TRUE(linked_size);
  EXPECT_GT(linked_size->width, 100u);
  EXPECT_GT(linked_size->height, 100u);
}

TEST(Popups, ADeniedRequestGivesThePageNoWindow) {
  Opener opener = open_opener("denied");
  ASSERT_NE(opener.view, nullptr);
  EXPECT_EQ(evaluate(opener.view, "window.open('/denied.html') === null"), "true");
  ASSERT_FALSE(opener.log->targets.empty());
  EXPECT_EQ(opener.log->targets.back(), origin_a().url("/denied.html"));
  EXPECT_EQ(app().find_window(opener.popup_label(0)), nullptr);
}

}  // namespace
}  // namespace pravela::test
