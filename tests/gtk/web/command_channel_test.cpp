// Smoke tests of the web side of the GTK shell against the real thing: the command channel.
// WebKitGTK pages served from loopback, under Xvfb with openbox and a private session bus
// (with-desktop.sh).
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtk/gtkunixprint.h>

#include "harness.hpp"
#include "pravela/shell/plumbing/channel.hpp"
#include "pravela/shell/plumbing/permissions.hpp"

namespace pravela::test {
namespace {

using nlohmann::json;

// Drives real web views through window.__pravelaHost.invoke and checks what is answered, what is
// refused and what the window then does. The function below prepares two origins: the first serves
// the panel page, which embeds a frame from the second and keeps the report the frame posts, and
// the second also serves a plain page of its own. Each test builds a window under its own label,
// loads a page, runs script in it and compares the result, which arrives as JSON text. Window
// effects follow the answer with a delay, so they are polled.
void serve_channel_pages() {
  std::string frame = origin_b().url("/xframe.html");
  origin_a().serve("/channel.html",
                   page("<!doctype html><script>window.addEventListener('message', "
                        "function (e) { window.fromFrame = e.data; });</script>"
                        "<iframe src=\"" +
                        frame + "\"></iframe>"));
  origin_b().serve("/channel.html", page("<!doctype html><p>another origin</p>"));
  // The frame posts its report after the fetch has settled either way, so one message carries all
  // three findings. Reading the parent's property across origins throws, and the error's name
  // becomes the finding.
  origin_b().serve("/xframe.html", page(R"(<!doctype html><script>
    var report = { own: typeof window.__pravelaHost };
    try { report.parent = typeof parent.__pravelaHost; } catch (e) { report.parent = e.name; }
    fetch('pravela-gate://gate/guess').then(function (r) { report.gate = r.status; },
      function () { report.gate = 'refused'; }).then(function () {
        parent.postMessage(report, '*'); });
    </script>)"));
}

TEST(CommandChannel, CarriesJsonBothWaysAndAnswersEveryCall) {
  serve_channel_pages();
  WebKitWebView* view = build_and_load(principal("channel", origin_a().url("/channel.html")));
  ASSERT_NE(view, nullptr);
  const std::string invoke = "return await window.__pravelaHost.invoke";
  // Turns a rejection into an ordinary result that can be compared. It expects the variables
  // command and args, which the loop below declares in front of it.
  const std::string rejection =
      "try { await window.__pravelaHost.invoke(command, args); return 'resolved'; } "
      "catch (e) { return e; }";

  // Covers what quoting tends to break: a non-ASCII letter, a quote, a backslash, a null and a
  // nested list. The dumped JSON is pasted into the script as a literal.
  json sent = {{"a", 1}, {"s", "é\"\\"}, {"n", nullptr}, {"list", {1, 2}}};
  EXPECT_EQ(parsed(call_async(view, invoke + "('test.echo', " + sent.dump() + ");")), sent);
  // The arguments name no window, so the label in the answer must come from the host's knowledge
  // of which view called.
  EXPECT_EQ(call_async(view, invoke + "('test.window', {});"), "\"channel\"");

  // The first field is script source holding both arguments, the second the JSON text of the
  // expected rejection, quotes included.
  struct Case {
    std::string command_and_args;
    std::string rejected_with;
  };
  // The doubled backslashes leave the escapes for the page's script to decode, so the NUL and the
  // lone surrogates arise inside the page. In the long case the 100009-character name is shown cut
  // to 64 characters: the 9 of test.echo and 55 of the x's, then the closing quote and three dots.
  const Case cases[] = {
      {"'test.fail', {}", "\"boom\""},
      {"'test.unlisted', {}", json(shell::refusal_text("test.unlisted")).dump()},
      {"42, {}", "\"the command name must be a string\""},
      // Names the host could not hold as sent are commands that do not exist, shown escaped.
      {"'test.echo\\u0000zzz', {}",
       json(shell::unknown_command_text("\"test.echo\\u0000zzz\"")).dump()},
      {"'test.echo\\uD800', {}", json(shell::unknown_command_text("\"test.echo\\ud800\"")).dump()},
      {"'\\uDC00test.echo', {}", json(shell::unknown_command_text("\"\\udc00test.echo\"")).dump()},
      {"'test.echo' + 'x'.repeat(100000), {}",
       json(shell::unknown_command_text("\"test.echo" + std::string(55, 'x') + "\"...")).dump()},
      // A well-formed pair is text like any other: it reaches admission.
      {"'test.\\uD83D\\uDE00', {}", json(shell::refusal_text("test.\xF0\x9F\x98\x80")).dump()},
  };
  for (const Case& c : cases) {
    // For the third case this gives: const [command, args] = [42, {}]; followed by the guarded
    // call.
    std::string body = "const [command, args] = [" + c.command_and_args + "]; " + rejection;
    EXPECT_EQ(call_async(view, body), c.rejected_with) << c.command_and_args;
  }

  // The object cannot be replaced or changed, and a page that replaces the globals the channel
  // uses later changes nothing.
  EXPECT_EQ(evaluate(view,
                     "(function () { try { window.__pravelaHost = 1; } catch (e) {}"
                     " try { delete window.__pravelaHost; } catch (e) {}"
                     " return Object.isFrozen(window.__pravelaHost) &&"
                     " typeof window.__pravelaHost.invoke; })()"),
            "\"function\"");
  // Had the channel looked up JSON.parse at call time, 'forged' would come back in place of the
  // object. The replaced globals stay in this page, so the tests of refusals run before this and
  // the timing after it.
  EXPECT_EQ(parsed(call_async(view,
                              "JSON.parse = function () { return 'forged'; };"
                              "window.Promise = function () {};" +
                                  invoke + "('test.echo', {k: 2});")),
            json({{"k", 2}}));

  // The round trip, measured (a figure, not a check).
  std::string timing =
      call_async(view,
                 "const n = 300; const t0 = performance.now();"
                 "for (let i = 0; i < n; i++) await window.__pravelaHost.invoke('test.echo', {i});"
                 "return (performance.now() - t0) / n;");
  // The calls are awaited one after another, so the figure is the mean time of a single trip and
  // not throughput under load.
  std::cout << "[ figure ] channel round trip, mean of 300: " << timing << " ms" << std::endl;
  RecordProperty("channel_round_trip_ms", timing);
}

// What a document can see of the gate: resource timing, and the gate's answer to its own asking.
constexpr char kGateTraces[] = R"(
  const traces = performance.getEntries().concat(performance.getEntriesByType('resource'))
      .map(function (e) { return e.name; })
      .filter(function (name) { return name.indexOf('pravela-gate') >= 0; });
  const asked = {};
  for (const address of traces.concat(['pravela-gate://gate/', 'pravela-gate://gate/guess'])) {
    try { asked[address] = (await fetch(address)).status; } catch (e) { asked[address] = 'refused'; }
  }
  let sync = 'refused';
  try {
    const x = new XMLHttpRequest(); x.open('GET', 'pravela-gate://gate/', false); x.send();
    sync = x.status;
  } catch (e) {}
  return { traces: traces, asked: asked, sync: sync };)";

// A gate address found in the page's timing entries would fill traces and be asked as well. The
// empty list has to be spelled json::array(), since empty braces would give null.
const json kNoGateTraces = {
    {"traces", json::array()},
    {"asked", {{"pravela-gate://gate/", "refused"}, {"pravela-gate://gate/guess", "refused"}}},
    {"sync", "refused"}};

TEST(CommandChannel, NoPageSeesOrAsksTheGate) {
  serve_channel_pages();
  WebKitWebView* view = build_and_load(principal("traces", origin_a().url("/channel.html")));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(parsed(call_async(view, kGateTraces)), kNoGateTraces);
  // Shows that the channel was present while the traces were sought, so their absence is not that
  // of a page without a channel.
  EXPECT_EQ(evaluate(view, "typeof window.__pravelaHost"), "\"object\"");
  std::string foreign = origin_b().url("/channel.html");
  webkit_web_view_load_uri(view, foreign.c_str());
  ASSERT_TRUE(wait_for_page(view, foreign));
  EXPECT_EQ(parsed(call_async(view, kGateTraces)), kNoGateTraces);
  // The panel still has its channel after all that asking.
  std::string back = origin_a().url("/channel.html?back");
  // The query makes this address differ from the one first loaded.
  webkit_web_view_load_uri(view, back.c_str());
  ASSERT_TRUE(wait_for_page(view, back));
  EXPECT_EQ(
      parsed(call_async(view, "return await window.__pravelaHost.invoke('test.echo', {k: 1});")),
      json({{"k", 1}}));
}

TEST(CommandChannel, FramesAndForeignPagesAreRefused) {
  serve_channel_pages();
  WebKitWebView* view = build_and_load(principal("refusals", origin_a().url("/channel.html")));
  ASSERT_NE(view, nullptr);
  // A cross-origin frame has no object of its own, cannot reach its parent's (a security error),
  // and cannot ask the gate.
  ASSERT_TRUE(wait_until([&] { return evaluate(view, "window.fromFrame") != "undefined"; }));
  // The frame's message may arrive after the page has loaded, hence the wait above; until then the
  // variable reads as undefined.
  EXPECT_EQ(parsed(evaluate(view, "window.fromFrame")),
            json({{"own", "undefined"}, {"parent", "SecurityError"}, {"gate", "refused"}}));

  // The same window on a page the table does not cover: refused, naming the command.
  std::string foreign = origin_b().url("/channel.html");
  webkit_web_view_load_uri(view, foreign.c_str());
  ASSERT_TRUE(wait_for_page(view, foreign));
  // The exact refusal text matters: if the object were missing here, the script would catch a
  // TypeError instead and the comparison would fail.
  EXPECT_EQ(call_async(view,
                       "try { await window.__pravelaHost.invoke('test.echo', {}); "
                       "return 'resolved'; } catch (e) { return e; }"),
            json(shell::refusal_text("test.echo")).dump());
}

TEST(CommandChannel, ShellCommandTogglesMaximize) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  WebKitWebView* view = build_and_load(principal("maximize", origin_a().url("/plain.html")));
  ASSERT_NE(view, nullptr);
  auto window = app().find_window("maximize");
  ASSERT_TRUE(window);
  std::string toggle = "return await window.__pravelaHost.invoke('" +
                       std::string(shell::kToggleMaximizeCommand) + "');";
  EXPECT_EQ(call_async(view, toggle), "null");
  // The answer does not wait for the window manager, so the state is polled. An unreadable state
  // counts as not maximized here and as still maximized in the second wait, so neither wait can
  // pass on a failed read.
  EXPECT_TRUE(wait_until([&] { return window->is_maximized().value_or(false); }));
  EXPECT_EQ(call_async(view, toggle), "null");
  EXPECT_TRUE(wait_until([&] { return !window->is_maximized().value_or(true); }));
}

// Finds a visible print dialog among the program's top-level windows, or null. A hidden dialog
// counts as none. The pointer is borrowed: the list is the caller's to free, but the widgets in it
// are not.
GtkWidget* print_dialog() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    if (GTK_IS_PRINT_UNIX_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_WIDGET(item->data);
    }
  }
  g_list_free(toplevels);
  return found;
}

TEST(CommandChannel, PrintAnswersAtOnceAndOpensThePrintDialog) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  WebKitWebView* view = build_and_load(principal("print", origin_a().url("/plain.html")));
  ASSERT_NE(view, nullptr);
  // The dialog runs a loop of its own (inside which the test's own waiting is stuck): it is
  // answered from a source that loop dispatches.
  bool seen = false;
  // Installed before the call, so it is already ticking when the dialog opens. Every 100 ms it
  // looks for a dialog, notes that it saw one and cancels it, so nothing is printed.
  guint closer = g_timeout_add(
      100,
      +[](gpointer data) -> gboolean {
        GtkWidget* dialog = print_dialog();
        if (dialog == nullptr) return G_SOURCE_CONTINUE;
        *static_cast<bool*>(data) = true;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        // The source stays alive even after the dialog is answered, so its id is still valid when
        // the test removes it.
        return G_SOURCE_CONTINUE;
      },
      &seen);
  EXPECT_EQ(call_async(view, "return await window.__pravelaHost.invoke('" +
                                 std::string(shell::kPrintCommand) + "');"),
            "null");
  // Without the flag this would pass before the dialog had opened, when there is none to find
  // either.
  EXPECT_TRUE(wait_until([&] { return seen && print_dialog() == nullptr; }));
  // The callback writes to a local of this test, so the source must go before the test returns.
  // The checks above are EXPECTs, which do not return early and skip this.
  g_source_remove(closer);
  // The page goes on working once the dialog is gone.
  EXPECT_EQ(call_async(view, "return await window.__pravelaHost.invoke('test.echo', {k: 1});"),
            "{\"k\":1}");
}

TEST(CommandChannel, SurvivesTheProcessSwapOfACrossOriginOpenerPolicy) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  Response isolated = page("<!doctype html><p>isolated</p>");
  isolated.headers = {{"Cross-Origin-Opener-Policy", "same-origin"}};
  origin_a().serve("/coop.html", isolated);
  WebKitWebView* view = build_and_load(principal("swap", origin_a().url("/plain.html")));
  ASSERT_NE(view, nullptr);
  // Taken before the navigation; if the id did not change, no swap took place and the call below
  // would prove nothing about one.
  guint64 before = webkit_web_view_get_page_id(view);
  std::string address = origin_a().url("/coop.html");
  webkit_web_view_load_uri(view, address.c_str());
  ASSERT_TRUE(wait_for_page(view, address));
  // The view moved to a new web process: calls now come with a new page id.
  EXPECT_NE(webkit_web_view_get_page_id(view), before);
  // The label is still found for the new page id, so the window's identity outlives the process
  // that first loaded it.
  EXPECT_EQ(call_async(view, "return await window.__pravelaHost.invoke('test.window', {});"),
            "\"swap\"");
}

TEST(CommandChannel, StartDraggingMovesTheWindowWithThePointer) {
  // The full-height body puts page content under the pointer wherever the press lands in the view.
  origin_a().serve("/plain.html", page("<!doctype html><body style=\"height:100vh\">drag</body>"));
  WebKitWebView* view = build_and_load(principal("drag", origin_a().url("/plain.html")));
  ASSERT_NE(view, nullptr);
  auto window = app().find_window("drag");
  const shell::PhysicalPosition start{200, 150};
  ASSERT_TRUE(window->set_position(start));
  // The window manager applies the move in its own time, and the drag is measured from this
  // position, so it must have settled first.
  ASSERT_TRUE(wait_until(
      [&] { return window->outer_position().value_or(shell::PhysicalPosition{}) == start; }));
  pump(200);

  // Presses at (280, 230) and keeps the button down, because a window drag has to begin while the
  // button is held.
  xdotool("mousemove " + std::to_string(start.x + 80) + " " + std::to_string(start.y + 80) +
          " mousedown 1");
  pump(200);
  EXPECT_EQ(call_async(view, "return await window.__pravelaHost.invoke('" +
                                 std::string(shell::kStartDraggingCommand) + "');"),
            "null");
  pump(200);
  // Carries the pointer from (280, 230) to (400, 280), which is 120 right and 50 down. The pauses
  // around each step give the window manager time to take up the drag and follow it.
  xdotool("mousemove " + std::to_string(start.x + 200) + " " + std::to_string(start.y + 130));
  pump(200);
  xdotool("mousemove " + std::to_string(start.x + 200) + " " + std::to_string(start.y + 130) +
          " mouseup 1");
  // The window must move as far as the pointer did, from (200, 150) to (320, 200). An unreadable
  // position counts as the start, so it cannot pass for a finished drag.
  EXPECT_TRUE(wait_until([&] {
    return window->outer_position().value_or(start) ==
           shell::PhysicalPosition{start.x + 120, start.y + 50};
  })) << window->outer_position().value_or(start).x
      << "," << window->outer_position().value_or(start).y;
}

}  // namespace
}  // namespace pravela::test
