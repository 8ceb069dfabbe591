// Smoke tests of the web side of the GTK shell against the real thing: WebKitGTK pages served
// from loopback, under Xvfb with openbox and a private session bus (with-desktop.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>

#include "harness.hpp"
#include "pravela/shell/channel.hpp"
#include "pravela/shell/command.hpp"
#include "pravela/shell/download_names.hpp"
#include "pravela/shell/permissions.hpp"
#include "web/downloads.hpp"
#include "x11_icon.hpp"

namespace pravela::test {
namespace {

using nlohmann::json;

// Drives the running shell with real WebKit views and checks both sides: what a page sees, through
// scripts evaluated in it, and what windows, hooks and folders show. A test serves its pages,
// builds a window from the spec made here, waits for the load, acts, then polls with wait_until,
// because results arrive through the main loop. The label doubles as the title, by which views are
// found, so each test here takes labels of its own. Hooks write to logs held by reference, which
// must outlive their use. The address must parse, as the result is dereferenced unchecked.
shell::WindowSpec principal(const std::string& label, const std::string& address) {
  shell::WindowSpec spec;
  spec.label = label;
  spec.initial_url = *url::parse(address);
  spec.title = label;
  spec.shell_handles_dropped_files = false;
  return spec;
}

// Builds the window, finds its view by title and waits for the first load. It returns a value, so
// it cannot use fatal assertions: a failed build or a view not found gives null, which callers
// assert on. A load that does not finish is recorded as a failure, but the view is still returned.
// The spec's title must equal its label, or the lookup finds nothing.
WebKitWebView* build_and_load(shell::WindowSpec spec) {
  // Copied now because the spec is moved into build_window before either value is needed.
  std::string address = spec.initial_url.href();
  std::string label = spec.label;
  auto built = app().build_window(std::move(spec));
  EXPECT_TRUE(built) << (built ? "" : built.error().text);
  if (!built) return nullptr;
  WebKitWebView* view = view_titled(label);
  EXPECT_NE(view, nullptr);
  if (view != nullptr) {
    EXPECT_TRUE(wait_for_page(view, address)) << address;
  }
  return view;
}

// Wraps markup as an answer; headers and the rest keep Response's defaults unless the caller
// changes them.
Response page(std::string html) {
  Response response;
  response.body = std::move(html);
  return response;
}

// Turns the JSON text that evaluate and call_async give back into a value, so comparisons do not
// depend on key order. With exceptions off, bad text gives a discarded value and a recorded
// failure showing the text. A script result of undefined comes back as the bare word, which is not
// JSON and fails here.
json parsed(const std::string& text) {
  json value = json::parse(text, nullptr, false);
  EXPECT_FALSE(value.is_discarded()) << text;
  return value;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, the same as an
// empty file.
std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// --- page scripts -------------------------------------------------------------------------

TEST(PageScripts, RunInTheTopFrameOnlyInOrderAfterTheChannelWithTheGateClosed) {
  // The page notes what it sees while it is being parsed, so the later evaluate reads the state at
  // load time and not the state at the time of asking. The slice copies the order, so later pushes
  // cannot alter the record.
  origin_a().serve("/scripts.html", page(R"(<!doctype html><script>
    window.pageSaw = {
      order: window.__order ? window.__order.slice() : null,
      channelAtFirst: window.__channelAtFirst,
      gate: Object.getOwnPropertyNames(window).filter(function (n) {
        return n.indexOf('__pravela_gate') === 0; }).length,
      channel: typeof window.__pravelaHost };
    </script><iframe src="/scripts-frame.html"></iframe>)"));
  // The frame notes the same for itself: null where no start script ran in it, and "undefined"
  // where it has no channel.
  origin_a().serve("/scripts-frame.html", page(R"(<!doctype html><script>
    window.frameSaw = { order: window.__order || null, channel: typeof window.__pravelaHost };
    </script>)"));
  shell::WindowSpec spec = principal("scripts", origin_a().url("/scripts.html"));
  // The first script makes the array and the second pushes to it, so running them in reverse would
  // throw and leave a different order. The first also records the channel's type, which is
  // "object" only if the channel was installed before it.
  spec.document_start_scripts = {
      "window.__order = ['first']; window.__channelAtFirst = typeof window.__pravelaHost;",
      "window.__order.push('second'); // a trailing comment must not swallow the gate's brace"};
  WebKitWebView* view = build_and_load(std::move(spec));
  ASSERT_NE(view, nullptr);

  // A gate count of 0 means no property whose name starts with __pravela_gate is left on the
  // window by the time the page's own script runs.
  json expected = {{"order", {"first", "second"}},
                   {"channelAtFirst", "object"},
                   {"gate", 0},
                   {"channel", "object"}};
  EXPECT_EQ(parsed(evaluate(view, "window.pageSaw")), expected);
  EXPECT_EQ(parsed(evaluate(view, "document.querySelector('iframe').contentWindow.frameSaw")),
            json({{"order", nullptr}, {"channel", "undefined"}}));

  // Every document, not only the first one.
  std::string again = origin_a().url("/scripts.html?again");
  // The query gives the second load an address of its own, so waiting for it is not met by the
  // page already shown.
  webkit_web_view_load_uri(view, again.c_str());
  ASSERT_TRUE(wait_for_page(view, again));
  EXPECT_EQ(parsed(evaluate(view, "window.pageSaw")), expected);
}

// --- the command channel -----------------------------------------------------------------

void serve_channel_pages() {
  // Both origins serve /channel.html, so a test can move one window between them by address alone.
  // Only the page on origin_a holds the frame, and that frame comes from origin_b, which makes it
  // cross-origin to its parent.
  std::string frame = origin_b().url("/xframe.html");
  origin_a().serve("/channel.html",
                   page("<!doctype html><script>window.addEventListener('message', "
                        "function (e) { window.fromFrame = e.data; });</script>"
                        "<iframe src=\"" +
                        frame + "\"></iframe>"));
  origin_b().serve("/channel.html", page("<!doctype html><p>another origin</p>"));
  // The frame reports three things: its own channel, what touching the parent's gives (the
  // exception's name if it throws), and the outcome of asking the gate. The message goes out after
  // the fetch has settled either way, so the parent receives one complete report.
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
  // Turns a rejection into an ordinary result that can be compared. It expects command and args to
  // be declared before it in the same script body.
  const std::string rejection =
      "try { await window.__pravelaHost.invoke(command, args); return 'resolved'; } "
      "catch (e) { return e; }";

  // The values are those that break careless quoting: a non-ASCII letter, a quote, a backslash, a
  // null and a nested list. The dumped text is pasted into the script as a JavaScript literal.
  json sent = {{"a", 1}, {"s", "é\"\\"}, {"n", nullptr}, {"list", {1, 2}}};
  EXPECT_EQ(parsed(call_async(view, invoke + "('test.echo', " + sent.dump() + ");")), sent);
  // The command answers with the label of the window the call came from, so the call was matched
  // to its window.
  EXPECT_EQ(call_async(view, invoke + "('test.window', {});"), "\"channel\"");

  // The first field is script source for two array elements, the command and its arguments. The
  // second is the rejection as JSON text, quotes included.
  struct Case {
    std::string command_and_args;
    std::string rejected_with;
  };
  // Two kinds of rejection are told apart: a name that can be held but is not listed gets the
  // refusal text, while a NUL, a lone surrogate or an overlong name gets the unknown-command text
  // with the name escaped. In the long case the 9 characters of test.echo and 55 of the x's
  // remain, 64 in all, followed by dots.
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
    // Destructuring puts the row's two expressions into the names the rejection script uses. A
    // call that went through would give "resolved", which matches no row.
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
  // The page overwrites JSON.parse and Promise before calling. The right answer still arrives, so
  // the channel does not look these globals up at call time. They stay overwritten for the timing
  // below, as the page is not reloaded.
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
  // Each call is awaited before the next starts, so this is the mean of single round trips and not
  // of overlapping ones.
  std::cout << "[ figure ] channel round trip, mean of 300: " << timing << " ms" << std::endl;
  // Also stored as a property of the test, so it appears in the XML or JSON report.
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

// The script asks for each trace it finds plus two fixed addresses. With no traces, "asked" holds
// just those two; a leaked address would show up both in "traces" and as an extra key in "asked".
const json kNoGateTraces = {
    {"traces", json::array()},
    {"asked", {{"pravela-gate://gate/", "refused"}, {"pravela-gate://gate/guess", "refused"}}},
    {"sync", "refused"}};

// Asks from a page that may use the channel, then from one on another origin, then goes back. The
// last step shows that the refused requests did not use up or block the channel.
TEST(CommandChannel, NoPageSeesOrAsksTheGate) {
  serve_channel_pages();
  WebKitWebView* view = build_and_load(principal("traces", origin_a().url("/channel.html")));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(parsed(call_async(view, kGateTraces)), kNoGateTraces);
  // The channel exists on this very page, so the empty trace list does not come from a page that
  // never had one.
  EXPECT_EQ(evaluate(view, "typeof window.__pravelaHost"), "\"object\"");
  std::string foreign = origin_b().url("/channel.html");
  webkit_web_view_load_uri(view, foreign.c_str());
  ASSERT_TRUE(wait_for_page(view, foreign));
  EXPECT_EQ(parsed(call_async(view, kGateTraces)), kNoGateTraces);
  // The panel still has its channel after all that asking.
  std::string back = origin_a().url("/channel.html?back");
  webkit_web_view_load_uri(view, back.c_str());
  ASSERT_TRUE(wait_for_page(view, back));
  EXPECT_EQ(
      parsed(call_async(view, "return await window.__pravelaHost.invoke('test.echo', {k: 1});")),
      json({{"k", 1}}));
}

// Covers two ways a page may lack permission: a cross-origin frame inside an allowed page, and a
// foreign page at the top of the same window.
TEST(CommandChannel, FramesAndForeignPagesAreRefused) {
  serve_channel_pages();
  WebKitWebView* view = build_and_load(principal("refusals", origin_a().url("/channel.html")));
  ASSERT_NE(view, nullptr);
  // A cross-origin frame has no object of its own, cannot reach its parent's (a security error),
  // and cannot ask the gate.
  ASSERT_TRUE(wait_until([&] { return evaluate(view, "window.fromFrame") != "undefined"; }));
  // The parent field holds the name of the exception the browser threw, not a type, so reaching
  // the parent's object would give "object" or "undefined" here.
  EXPECT_EQ(parsed(evaluate(view, "window.fromFrame")),
            json({{"own", "undefined"}, {"parent", "SecurityError"}, {"gate", "refused"}}));

  // The same window on a page the table does not cover: refused, naming the command.
  std::string foreign = origin_b().url("/channel.html");
  // The window and its label stay the same and only the origin changes, so the refusal depends on
  // the page's address. If the object were simply missing, the catch would return a TypeError and
  // not the refusal text compared below.
  webkit_web_view_load_uri(view, foreign.c_str());
  ASSERT_TRUE(wait_for_page(view, foreign));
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
  // Built from the shell's own constant, so a renamed command does not have to be changed here as
  // well.
  std::string toggle = "return await window.__pravelaHost.invoke('" +
                       std::string(shell::kToggleMaximizeCommand) + "');";
  // The command answers null without saying whether the window has changed yet; the window manager
  // does that in its own time, hence the polling next.
  EXPECT_EQ(call_async(view, toggle), "null");
  // A query that fails counts as not maximized, so an error cannot end the wait early.
  EXPECT_TRUE(wait_until([&] { return window->is_maximized().value_or(false); }));
  EXPECT_EQ(call_async(view, toggle), "null");
  // Here the fallback is true for the same reason: while waiting for the state to go away, a
  // failed query must count as still maximized.
  EXPECT_TRUE(wait_until([&] { return !window->is_maximized().value_or(true); }));
}

// Finds a print dialog that is showing among the program's top-level windows. One that exists but
// is hidden does not count, so null means closed or not yet opened.
GtkWidget* print_dialog() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    if (GTK_IS_PRINT_UNIX_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_WIDGET(item->data);
    }
  }
  // Frees the list alone; the widgets in it are not owned by the caller.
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
  // Looks for the dialog every 100 ms and cancels it. The callback holds a pointer to the local
  // flag, so the source has to be removed before the test returns; a fatal assertion placed
  // between here and the removal could leave it running with a dangling pointer.
  guint closer = g_timeout_add(
      100,
      +[](gpointer data) -> gboolean {
        GtkWidget* dialog = print_dialog();
        if (dialog == nullptr) return G_SOURCE_CONTINUE;
        *static_cast<bool*>(data) = true;
        // Cancel closes the dialog without printing anything.
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        // The source keeps running after the dialog is answered, so its id is still valid when the
        // test removes it.
        return G_SOURCE_CONTINUE;
      },
      &seen);
  EXPECT_EQ(call_async(view, "return await window.__pravelaHost.invoke('" +
                                 std::string(shell::kPrintCommand) + "');"),
            "null");
  // Both conditions are needed: print_dialog is also null before the dialog has opened, so the
  // flag shows that it did open and the null that it has gone.
  EXPECT_TRUE(wait_until([&] { return seen && print_dialog() == nullptr; }));
  // Ends the polling while the flag it writes to still exists.
  g_source_remove(closer);
  // The page goes on working once the dialog is gone.
  EXPECT_EQ(call_async(view, "return await window.__pravelaHost.invoke('test.echo', {k: 1});"),
            "{\"k\":1}");
}

TEST(CommandChannel, SurvivesTheProcessSwapOfACrossOriginOpenerPolicy) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  // The opener policy header on this page, absent from the one before it, is what makes WebKit put
  // the load in a different process.
  Response isolated = page("<!doctype html><p>isolated</p>");
  isolated.headers = {{"Cross-Origin-Opener-Policy", "same-origin"}};
  origin_a().serve("/coop.html", isolated);
  WebKitWebView* view = build_and_load(principal("swap", origin_a().url("/plain.html")));
  ASSERT_NE(view, nullptr);
  // Taken before the load to compare with later: a changed page id is the sign that the swap took
  // place.
  guint64 before = webkit_web_view_get_page_id(view);
  std::string address = origin_a().url("/coop.html");
  webkit_web_view_load_uri(view, address.c_str());
  ASSERT_TRUE(wait_for_page(view, address));
  // The view moved to a new web process: calls now come with a new page id.
  EXPECT_NE(webkit_web_view_get_page_id(view), before);
  // The answer is the window's label, so the host still ties the call to the right window although
  // the page id has changed.
  EXPECT_EQ(call_async(view, "return await window.__pravelaHost.invoke('test.window', {});"),
            "\"swap\"");
}

// Sends real pointer input through the X server. The call blocks until xdotool has exited and the
// main loop does not run meanwhile, so callers pump afterwards to let the events be handled. A
// fatal failure here returns from this helper only; the calling test carries on.
void xdotool(const std::string& arguments) {
  std::string command = "xdotool " + arguments;
  int status = 0;
  // Runs without a shell: GLib splits the line into arguments itself, so redirections or variables
  // would not work.
  ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
  ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
}

// The button must be held down before the command is called, because the window manager takes over
// a drag that is already under way. The pumps between steps let the page and the window manager
// see each event before the next one is sent.
TEST(CommandChannel, StartDraggingMovesTheWindowWithThePointer) {
  origin_a().serve("/plain.html", page("<!doctype html><body style=\"height:100vh\">drag</body>"));
  WebKitWebView* view = build_and_load(principal("drag", origin_a().url("/plain.html")));
  ASSERT_NE(view, nullptr);
  auto window = app().find_window("drag");
  // A fixed start makes the later pointer positions absolute, so the expected end can be computed.
  const shell::PhysicalPosition start{200, 150};
  ASSERT_TRUE(window->set_position(start));
  ASSERT_TRUE(wait_until(
      [&] { return window->outer_position().value_or(shell::PhysicalPosition{}) == start; }));
  pump(200);

  // Presses at 280,230, which is 80 pixels right of and below the window's corner.
  xdotool("mousemove " + std::to_string(start.x + 80) + " " + std::to_string(start.y + 80) +
          " mousedown 1");
  pump(200);
  EXPECT_EQ(call_async(view, "return await window.__pravelaHost.invoke('" +
                                 std::string(shell::kStartDraggingCommand) + "');"),
            "null");
  pump(200);
  // The pointer goes from 280,230 to 400,280, a shift of 120 by 50, which the window has to
  // follow.
  xdotool("mousemove " + std::to_string(start.x + 200) + " " + std::to_string(start.y + 130));
  pump(200);
  // Releases at the same point, so letting go adds no movement of its own.
  xdotool("mousemove " + std::to_string(start.x + 200) + " " + std::to_string(start.y + 130) +
          " mouseup 1");
  // From 200,150 the window should end at 320,200. A failed query falls back to the start position
  // and so counts as not moved yet.
  EXPECT_TRUE(wait_until([&] {
    return window->outer_position().value_or(start) ==
           shell::PhysicalPosition{start.x + 120, start.y + 50};
  })) << window->outer_position().value_or(start).x
      << "," << window->outer_position().value_or(start).y;
}

// --- popups ------------------------------------------------------------------------------

struct PopupLog {
  // Each address the hook was asked about, denied ones included, in the order asked.
  std::vector<std::string> targets;
  // Number for the next popup's label. Denied requests do not use one up, so labels run popup-0,
  // popup-1 and so on over the requests let through.
  int next = 0;
};

// Makes a hook that answers each request with a window of its own, or denies it when the address
// contains "denied". The log is captured by reference and must live as long as a window can still
// call the hook.
shell::NewWindowHook popup_hook(PopupLog& log) {
  return [&log](const url::Url& target, const shell::NewWindowFeatures& features) {
    log.targets.push_back(target.href());
    if (target.href().find("denied") != std::string::npos) return shell::NewWindowAnswer::deny();
    shell::WindowSpec spec;
    spec.label = "popup-" + std::to_string(log.next++);
    // The spec starts blank; the page that was asked for is loaded into the window handed over in
    // the answer.
    spec.initial_url = *url::parse("about:blank");
    spec.title = spec.label;
    spec.inner_size = features.inner_size;
    spec.position = features.position;
    // Size, position and environment are passed on from the request, so the new window matches
    // what the opener asked for.
    spec.environment = features.environment;
    spec.shell_handles_dropped_files = false;
    auto built = app().build_window(std::move(spec));
    // A window that could not be built becomes a denial, so the page gets an answer in either
    // case.
    return built ? shell::NewWindowAnswer::serve(*built) : shell::NewWindowAnswer::deny();
  };
}

// Records during parsing whether the channel, the opener's start script or a gate property reached
// the popup, and whether it has an opener.
constexpr char kPopupPage[] = R"(<!doctype html><script>
  window.saw = {
    channel: typeof window.__pravelaHost,
    order: window.__order || null,
    gate: Object.getOwnPropertyNames(window).filter(function (n) {
      return n.indexOf('__pravela_gate') === 0; }).length,
    opener: window.opener !== null };
  </script><p>popup</p>)";

TEST(Popups, GetNeitherTheChannelNorTheOpenersScriptsAndKeepTheirOpener) {
  origin_a().serve("/opener.html", page("<!doctype html><p>opener</p>"));
  origin_a().serve("/popup.html", page(kPopupPage));
  origin_b().serve("/popup.html", page(kPopupPage));
  PopupLog log;
  shell::WindowSpec spec = principal("opener", origin_a().url("/opener.html"));
  // A mark that would show up as "order" in the popup if the opener's start scripts were carried
  // over.
  spec.document_start_scripts = {"window.__order = ['opener script'];"};
  spec.on_new_window = popup_hook(log);
  WebKitWebView* opener = build_and_load(std::move(spec));
  ASSERT_NE(opener, nullptr);
  // What each popup in this test must report, whether from the same origin or another: nothing of
  // the shell's, but an opener.
  const json nothing = {
      {"channel", "undefined"}, {"order", nullptr}, {"gate", 0}, {"opener", true}};

  // Same origin, opened by script with features.
  evaluate(opener,
           "window.popupRef = window.open('/popup.html', '_blank',"
           " 'width=400,height=300,left=10,top=20'); 1");
  WebKitWebView* popup = nullptr;
  // The assignment inside the condition keeps the view once it appears; until then the lookup
  // gives null.
  ASSERT_TRUE(wait_until([&] { return (popup = view_titled("popup-0")) != nullptr; }));
  ASSERT_TRUE(wait_for_page(popup, origin_a().url("/popup.html")));
  EXPECT_EQ(parsed(evaluate(popup, "window.saw")), nothing);
  // The handle the opener holds works both ways.
  EXPECT_EQ(evaluate(opener, "window.popupRef.saw.channel + ' ' + window.popupRef.closed"),
            "\"undefined false\"");
  // Checks the link from the popup's side, after the handle was checked from the opener's side.
  EXPECT_EQ(evaluate(popup, "window.opener.location.pathname"), "\"/opener.html\"");
  auto window = app().find_window("popup-0");
  ASSERT_TRUE(window);
  // Size and position are polled separately because the window manager may apply them at different
  // moments.
  EXPECT_TRUE(wait_until([&] {
    auto size = window->inner_size();
    return size && *size == shell::PhysicalSize{400, 300};
  }));
  EXPECT_TRUE(wait_until([&] {
    return window->outer_position().value_or(shell::PhysicalPosition{}) ==
           shell::PhysicalPosition{10, 20};
  }));

  // A popup's own new windows are the shell's default popups: gated out just the same.
  evaluate(popup, "window.inner = window.open('/popup.html'); 1");
  // The spec made in popup_hook sets no on_new_window of its own, so this request goes to the
  // shell's default handling, which gives the window its own kind of label.
  ASSERT_TRUE(wait_until([&] { return app().find_window("shell-popup-0") != nullptr; }));
  // Reached through the handle in the first popup. The path and the ready state are joined, so the
  // wait ends only when the right document has finished loading and not at the initial blank one.
  ASSERT_TRUE(wait_until([&] {
    return evaluate(popup, "window.inner.location.pathname + window.inner.document.readyState") ==
           "\"/popup.htmlcomplete\"";
  }));
  EXPECT_EQ(parsed(evaluate(popup, "window.inner.saw")), nothing);

  // Another origin.
  evaluate(opener, "window.open('" + origin_b().url("/popup.html") + "'); 1");
  WebKitWebView* foreign = nullptr;
  // The label is popup-1 and not popup-2, because the window opened from inside the popup never
  // went through this hook.
  ASSERT_TRUE(wait_until([&] { return (foreign = view_titled("popup-1")) != nullptr; }));
  ASSERT_TRUE(wait_for_page(foreign, origin_b().url("/popup.html")));
  EXPECT_EQ(parsed(evaluate(foreign, "window.saw")), nothing);
  // Only the same origin shares the opener's object; another origin's popup gets a security error.
  EXPECT_EQ(evaluate(foreign,
                     "(function () { try { window.opener.__pravelaHost.invoke('test.echo', {});"
                     " return 'reached'; } catch (e) { return e.name; } })()"),
            "\"SecurityError\"");

  // A link with a target of its own: no size was asked for, so the shell's default, not the
  // 100 x 100 that WebKit reports for links.
  evaluate(opener,
           "(function () { var a = document.createElement('a'); a.href = '/popup.html';"
           " a.target = '_blank'; document.body.appendChild(a); a.click(); return 1; })()");
  ASSERT_TRUE(wait_until([&] { return view_titled("popup-2") != nullptr; }));
  auto linked = app().find_window("popup-2");
  ASSERT_TRUE(linked);
  // Gives a late resize time to arrive, so the size read next is the settled one.
  pump(300);
  auto linked_size = linked->inner_size();
  ASSERT_TRUE(linked_size);
  // Strictly above 100 in both directions, so the size WebKit reports for links would fail.
  EXPECT_GT(linked_size->width, 100u);
  EXPECT_GT(linked_size->height, 100u);

  // A denied request gives the page no window.
  EXPECT_EQ(evaluate(opener, "window.open('/denied.html') === null"), "true");
  // The hook logs before it decides, so the denied address is its last entry.
  EXPECT_EQ(log.targets.back(), origin_a().url("/denied.html"));
}

// --- navigation --------------------------------------------------------------------------

TEST(Navigation, ACancelledNavigationLeavesThePageAndFramesAreNotRouted) {
  // Two links and a frame: one link is to be stopped, one followed, and the frame has an address
  // the hook would stop if it were asked.
  origin_a().serve("/nav.html",
                   page("<!doctype html><a id=\"away\" href=\"/routed-link.html\">x</a>"
                        "<a id=\"next\" href=\"/nav-next.html\">y</a>"
                        "<iframe src=\"/routed-frame.html\"></iframe>"));
  origin_a().serve("/routed-frame.html", page("<!doctype html><p id=\"f\">frame</p>"));
  origin_a().serve("/routed-link.html", page("<!doctype html><p>should not load</p>"));
  // For the scripted address the test checks that the page does not show, without checking whether
  // the server was asked. Only for the link is the request count checked.
  origin_a().serve("/routed-script.html", page("<!doctype html><p>should not show</p>"));
  origin_a().serve("/nav-next.html", page("<!doctype html><p>next</p>"));
  std::vector<std::string> asked;
  shell::WindowSpec spec = principal("nav", origin_a().url("/nav.html"));
  spec.on_navigation = [&asked](const url::Url& target) {
    asked.push_back(target.href());
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix "/routed".
    bool routed = target.pathname().rfind("/routed", 0) == 0 || target.scheme() == "mailto";
    // Cancel leaves the current page in place, and Proceed lets the view load the target.
    return routed ? shell::NavigationAnswer::Cancel : shell::NavigationAnswer::Proceed;
  };
  WebKitWebView* view = build_and_load(std::move(spec));
  ASSERT_NE(view, nullptr);
  // Counts exact addresses, so a test can tell asked once from asked twice.
  auto asked_count = [&asked](const std::string& address) {
    return std::count(asked.begin(), asked.end(), address);
  };

  // The iframe loaded in place; the hook never heard of it.
  EXPECT_TRUE(wait_until([&] {
    return evaluate(view,
                    "document.querySelector('iframe').contentDocument.getElementById('f') "
                    "!== null") == "true";
  }));
  // The frame's path also begins with /routed. Had the hook been asked, the frame would have been
  // cancelled, so its loading and this zero support each other.
  EXPECT_EQ(asked_count(origin_a().url("/routed-frame.html")), 0);

  // A variable on the window is lost when the document is replaced, so its survival shows that the
  // page stayed. The trailing 1 gives the script a plain value to return.
  evaluate(view, "window.marker = 7; 1");
  struct Case {
    std::string action;
    std::string target;
  };
  const Case cases[] = {
      {"document.getElementById('away').click()", origin_a().url("/routed-link.html")},
      {"location.href = '/routed-script.html'", origin_a().url("/routed-script.html")},
      {"location.href = 'mailto:someone@example.com'", "mailto:someone@example.com"},
  };
  for (const Case& c : cases) {
    evaluate(view, c.action + "; 1");
    EXPECT_TRUE(wait_until([&] { return asked_count(c.target) > 0; })) << c.target;
    // Time for a wrongly followed navigation or a second question to show before the checks below.
    pump(300);
    // The number and the path are joined into one string: 7 shows the same document, /nav.html the
    // same address.
    EXPECT_EQ(evaluate(view, "window.marker + location.pathname"), "\"7/nav.html\"") << c.target;
    EXPECT_EQ(asked_count(c.target), 1) << c.target;
  }
  // A routed link is decided before its request goes out.
  EXPECT_EQ(origin_a().requests_for("/routed-link.html"), 0);

  // A link the hook lets through is asked about once and followed.
  evaluate(view, "document.getElementById('next').click(); 1");
  EXPECT_TRUE(wait_for_page(view, origin_a().url("/nav-next.html")));
  // Counted after the page has loaded, so a second question asked during the load would be seen.
  EXPECT_EQ(asked_count(origin_a().url("/nav-next.html")), 1);
}

// --- visibility --------------------------------------------------------------------------

TEST(Visibility, HidingTheWebViewAloneHidesThePage) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  WebKitWebView* view = build_and_load(principal("visibility", origin_a().url("/plain.html")));
  ASSERT_NE(view, nullptr);
  auto window = app().find_window("visibility");
  ASSERT_TRUE(window);
  // Polls until the page reports the given state. The state is written with its JSON quotes, since
  // evaluate returns JSON text.
  auto state_is = [&](const char* state) {
    return wait_until([&] { return evaluate(view, "document.visibilityState") == state; });
  };
  EXPECT_TRUE(state_is("\"visible\""));
  ASSERT_TRUE(window->set_webview_visible(false));
  EXPECT_TRUE(state_is("\"hidden\""));
  EXPECT_TRUE(window->is_visible().value_or(false));  // the window itself stays
  ASSERT_TRUE(window->set_webview_visible(true));
  EXPECT_TRUE(state_is("\"visible\""));
  // The view has the focus again, so the keyboard reaches the page.
  EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(view)));
}

// --- dropped files -----------------------------------------------------------------------

// A window of the test's own that offers a file by drag and drop, as a file manager would.
struct DragSource {
  GtkWidget* window = nullptr;
  // Read by the signal handler when the drop target asks for the data, so it must live as long as
  // the window. The handler is given this object's address, so the object must not be copied or
  // moved.
  std::string uri_list;

  explicit DragSource(const std::string& path) {
    // The path has to be absolute; GLib gives null for a relative one.
    char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    // Lines in a text/uri-list end with CR and LF, the last one included.
    uri_list = std::string(uri) + "\r\n";
    g_free(uri);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
    // An event box has a window of its own and so receives the button press from which a drag
    // starts.
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), box);
    GtkTargetEntry target{const_cast<char*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint,
                                    guint, gpointer self) {
                       auto& list = static_cast<DragSource*>(self)->uri_list;
                       // The 8 is the number of bits per unit, so the data goes out as plain
                       // bytes. GTK makes its own copy.
                       gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                                              reinterpret_cast<const guchar*>(list.data()),
                                              static_cast<gint>(list.size()));
                     }),
                     this);
    // To the right of where the tests put their windows (x of 100 and 700), so the drag starts
    // outside them.
    gtk_window_move(GTK_WINDOW(window), 1500, 100);
    gtk_widget_show_all(window);
  }
  // GTK keeps a top-level window alive until it is destroyed, so it would otherwise stay on the
  // screen for later tests.
  ~DragSource() { gtk_widget_destroy(window); }
};

// Drags with the real pointer from one screen position to another, pumping between steps so that
// source and target both handle the motion.
void drag_from_to(int from_x, int from_y, int to_x, int to_y) {
  xdotool("mousemove " + std::to_string(from_x) + " " + std::to_string(from_y) + " mousedown 1");
  pump(100);
  // In steps: GTK starts a drag only after the pointer has moved past its threshold.
  for (int step = 1; step <= 10; ++step) {
    // Multiplying before dividing keeps the steps even in whole numbers and ends exactly on the
    // target: from 10 to 55 the first step gives 14 and the tenth 55.
    int x = from_x + (to_x - from_x) * step / 10;
    int y = from_y + (to_y - from_y) * step / 10;
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    pump(50);
  }
  // The target must have answered the last motion before the button goes up, because a drop counts
  // only where the drag has been accepted.
  pump(200);
  xdotool("mouseup 1");
}

TEST(DroppedFiles, ReachThePageAndNeverReplaceIt) {
  origin_a().serve("/drop.html", page(R"(<!doctype html><body style="margin:0;height:100vh">
    <script>
    document.addEventListener('dragover', function (e) { e.preventDefault(); });
    document.addEventListener('drop', function (e) {
      e.preventDefault();
      window.dropped = Array.from(e.dataTransfer.types).join(',');
    });
    </script></body>)"));
  origin_a().serve("/ignores-drops.html",
                   page("<!doctype html><body style=\"margin:0;height:100vh\">x</body>"));
  std::string folder = g_get_tmp_dir();
  std::string path = folder + "/pravela-dropped.txt";
  {
    // The enclosing braces close the stream, so the content is on disk before the file is offered.
    std::ofstream file(path);
    file << "dropped content";
  }
  DragSource source(path);
  GtkWindow* source_window = GTK_WINDOW(source.window);
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(source_window)); }));
  pump(300);
  gint sx = 0, sy = 0;
  // Reads where the window really is, as the window manager need not honour the position asked
  // for.
  gtk_window_get_position(source_window, &sx, &sy);

  WebKitWebView* view = build_and_load(principal("drop", origin_a().url("/drop.html")));
  ASSERT_NE(view, nullptr);
  auto window = app().find_window("drop");
  const shell::PhysicalPosition at{100, 100};
  ASSERT_TRUE(window->set_position(at));
  ASSERT_TRUE(wait_until(
      [&] { return window->outer_position().value_or(shell::PhysicalPosition{}) == at; }));
  pump(200);

  // Starts at the middle of the 120 by 120 source window and ends 300 pixels into the page's
  // window, at 400,400.
  drag_from_to(sx + 60, sy + 60, at.x + 300, at.y + 300);
  EXPECT_TRUE(wait_until([&] { return evaluate(view, "window.dropped || ''") != "\"\""; }));
  // WebKitGTK hands the page a URI-list drag; it keeps the file's own data and address from
  // the page (dataTransfer.files stays empty in this version).
  EXPECT_NE(evaluate(view, "window.dropped").find("text/uri-list"), std::string::npos);

  // A window whose shell takes drops for itself: the page sees none.
  shell::WindowSpec taking = principal("drop-taken", origin_a().url("/drop.html"));
  // The one setting that differs from the window above. The page is the same and would record a
  // drop if it got one.
  taking.shell_handles_dropped_files = true;
  WebKitWebView* taken = build_and_load(std::move(taking));
  ASSERT_NE(taken, nullptr);
  auto taken_window = app().find_window("drop-taken");
  const shell::PhysicalPosition beside{700, 100};
  ASSERT_TRUE(taken_window->set_position(beside));
  ASSERT_TRUE(wait_until([&] {
    return taken_window->outer_position().value_or(shell::PhysicalPosition{}) == beside;
  }));
  pump(200);
  drag_from_to(sx + 60, sy + 60, beside.x + 300, beside.y + 300);
  // There is nothing to poll for when no event is expected, so the test waits a full second and
  // then looks.
  pump(1000);
  EXPECT_EQ(evaluate(taken, "window.dropped === undefined"), "true");

  // A page that does not take the drop stays where it is: the file is not opened in its place.
  std::string ignoring = origin_a().url("/ignores-drops.html");
  webkit_web_view_load_uri(view, ignoring.c_str());
  ASSERT_TRUE(wait_for_page(view, ignoring));
  // A marker on the document; it would be gone if the file had been opened in its place.
  evaluate(view, "window.marker = 5; 1");
  drag_from_to(sx + 60, sy + 60, at.x + 300, at.y + 300);
  pump(1000);
  // The dump adds the JSON quotes, so the expected text has the form evaluate returns.
  EXPECT_EQ(evaluate(view, "window.marker + location.href"), json("5" + ignoring).dump());
  g_remove(path.c_str());
}

// --- downloads ---------------------------------------------------------------------------

struct DownloadLog {
  // Holds each request as the shell proposed it, before redirect_to is applied.
  std::vector<shell::DownloadRequested> requested;
  // Failed and refused downloads end up here too, so its size is what the tests wait on.
  std::vector<shell::DownloadFinished> finished;
  bool refuse = false;
  std::string redirect_to;  // a destination the hook picks instead, when set
};

// Makes a hook that logs both kinds of event and steers requests by the log's two settings. These
// are read at the time of each request, so a test can change them between downloads. The log must
// outlive the window.
shell::DownloadHook download_hook(DownloadLog& log) {
  return [&log](shell::DownloadEvent& event) {
    if (auto* request = std::get_if<shell::DownloadRequested>(&event)) {
      log.requested.push_back(*request);
      // The event is passed by reference, so writing here tells the shell where to put the file.
      // The entry logged above is a copy and keeps the proposed destination.
      if (!log.redirect_to.empty()) request->destination = log.redirect_to;
      return log.refuse ? shell::DownloadAnswer::Refuse : shell::DownloadAnswer::Accept;
    }
    log.finished.push_back(std::get<shell::DownloadFinished>(event));
    return shell::DownloadAnswer::Accept;
  };
}

// Clicks a link with an empty download attribute, which asks for a download and leaves the name to
// the server or the address. The path goes into a single-quoted script string and must not contain
// a quote.
void click_download(WebKitWebView* view, const std::string& path) {
  evaluate(view, "(function () { var a = document.createElement('a'); a.href = '" + path +
                     "'; a.download = ''; document.body.appendChild(a); a.click(); return 1; })()");
}

// What a folder holds: each name with its link target or its contents.
std::map<std::string, std::string> folder_state(const std::string& folder) {
  std::map<std::string, std::string> state;
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  // A folder that does not exist gives the same empty map as an empty one.
  if (dir == nullptr) return state;
  while (const char* name = g_dir_read_name(dir)) {
    std::string path = folder + "/" + name;
    // Links are tested for first and noted by target, so a link is never read through, and
    // replacing a link with a file of equal content still shows as a change.
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
      gchar* target = g_file_read_link(path.c_str(), nullptr);
      state[name] = std::string("-> ") + (target ? target : "");
      g_free(target);
    } else {
      state[name] = read_file(path);
    }
  }
  g_dir_close(dir);
  return state;
}

// A binary attachment with a suggested name, sent whole since no cut is set. The name goes into a
// quoted header value, so it must hold no quotes.
Response attachment(const std::string& name, std::string body) {
  return {.body = std::move(body),
          .content_type = "application/octet-stream",
          .headers = {{"Content-Disposition", "attachment; filename=\"" + name + "\""}},
          .cut_short_at_length = std::nullopt};
}

TEST(Downloads, LandInDownloadsBesideAnExistingFileWithoutTouchingIt) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  origin_a().serve("/files/report.txt",
                   {.body = "downloaded body",
                    .content_type = "text/plain",
                    .headers = {{"Content-Disposition", "attachment; filename=\"report.txt\""}},
                    .cut_short_at_length = std::nullopt});
  DownloadLog log;
  shell::WindowSpec spec = principal("downloads", origin_a().url("/plain.html"));
  spec.on_download = download_hook(log);
  WebKitWebView* view = build_and_load(std::move(spec));
  ASSERT_NE(view, nullptr);

  std::string folder = shell::gtk::downloads_folder();
  // Looked up before the first download, because the shell may create the folder itself. The check
  // on creation below applies only if it was missing.
  bool folder_was_missing = !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR);
  click_download(view, "/files/report.txt");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 1; }));
  std::string first = folder + "/report.txt";
  if (folder_was_missing) {
    EXPECT_TRUE(g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR));
  }
  ASSERT_EQ(log.requested.size(), 1u);
  // The suggested place is the plain file name, so the test depends on no report.txt being in
  // Downloads beforehand.
  EXPECT_EQ(log.requested[0].destination, first);
  EXPECT_EQ(log.requested[0].source.href(), origin_a().url("/files/report.txt"));
  EXPECT_TRUE(log.finished[0].success);
  EXPECT_EQ(log.finished[0].path, std::optional<std::string>(first));
  EXPECT_EQ(read_file(first), "downloaded body");

  // The user's own file of that name stays exactly as it is.
  {
    // Replaces the first download's content, so an overwrite by the second would be seen in the
    // last check.
    std::ofstream mine(first, std::ios::trunc);
    mine << "the user's own file";
  }
  click_download(view, "/files/report.txt");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 2; }));
  // The number goes before the extension, so the file keeps its type.
  std::string second = folder + "/report (1).txt";
  EXPECT_TRUE(log.finished[1].success);
  EXPECT_EQ(log.finished[1].path, std::optional<std::string>(second));
  EXPECT_EQ(read_file(second), "downloaded body");
  EXPECT_EQ(read_file(first), "the user's own file");
}

TEST(Downloads, ABodyCutShortIsNotASuccessAndARefusedOneLeavesNoFile) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  // The body has 10 bytes while 1000 are announced, so the connection ends before the download is
  // complete.
  origin_a().serve("/files/cut.bin",
                   {.body = "only ten b",
                    .content_type = "application/octet-stream",
                    .headers = {{"Content-Disposition", "attachment; filename=\"cut.bin\""}},
                    .cut_short_at_length = 1000});
  origin_a().serve("/files/refused.txt",
                   {.body = "x",
                    .content_type = "text/plain",
                    .headers = {{"Content-Disposition", "attachment; filename=\"refused.txt\""}},
                    .cut_short_at_length = std::nullopt});
  DownloadLog log;
  shell::WindowSpec spec = principal("cut", origin_a().url("/plain.html"));
  spec.on_download = download_hook(log);
  WebKitWebView* view = build_and_load(std::move(spec));
  ASSERT_NE(view, nullptr);

  click_download(view, "/files/cut.bin");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 1; }));
  EXPECT_FALSE(log.finished[0].success);

  log.refuse = true;
  click_download(view, "/files/refused.txt");
  // A refused download still produces a finished event, which is what lets the test wait for it.
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 2; }));
  EXPECT_FALSE(log.finished[1].success);
  std::string refused = shell::gtk::downloads_folder() + "/refused.txt";
  EXPECT_FALSE(g_file_test(refused.c_str(), G_FILE_TEST_EXISTS));

  // A place the shell cannot write to fails, and the hook hears it as a failure.
  log.refuse = false;
  // Folders cannot be created under /proc even with full rights, so this destination fails for any
  // user.
  log.redirect_to = "/proc/no-such-folder/refused.txt";
  click_download(view, "/files/refused.txt");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 3; }));
  EXPECT_FALSE(log.finished[2].success);
  // With no file written there is no path to report.
  EXPECT_EQ(log.finished[2].path, std::nullopt);
  // Neither a failed nor a refused download leaves anything in Downloads.
  for (const auto& [name, held] : folder_state(shell::gtk::downloads_folder())) {
    // Looks only for names this test could have left, as other tests keep files in the same
    // folder. Prefixes also catch numbered and temporary variants such as "cut (1).bin".
    EXPECT_FALSE(name.starts_with("cut") || name.starts_with("refused") ||
                 name.starts_with(".pravela"))
        << name;
  }
}

TEST(Downloads, NeverWriteThroughANameInDownloadsTheShellDidNotMake) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  origin_a().serve("/files/via.txt", attachment("via.txt", "the page's bytes"));
  // 236 letters and the 4 characters of .txt.
  const std::string long_name = std::string(236, 'l') + ".txt";  // 240 bytes: kept whole
  origin_a().serve("/files/long.txt", attachment(long_name, "long"));
  DownloadLog log;
  shell::WindowSpec spec = principal("planted", origin_a().url("/plain.html"));
  spec.on_download = download_hook(log);
  WebKitWebView* view = build_and_load(std::move(spec));
  ASSERT_NE(view, nullptr);

  // Links and files at every name WebKit might touch, as an unpacked archive could leave them.
  const std::string folder = shell::gtk::downloads_folder();
  // Stands for the user's files elsewhere: the planted links point here, so writing through one
  // would change this folder.
  const std::string outside = std::string(g_get_home_dir()) + "/outside";
  ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0755), 0);
  ASSERT_EQ(g_mkdir_with_parents(outside.c_str(), 0755), 0);
  for (const char* victim : {"bashrc", "profile", "notes"}) {
    // The unnamed stream is closed at the end of the statement, so the content is written before
    // the snapshot is taken.
    std::ofstream(outside + "/" + victim) << "the user's " << victim;
  }
  // Planted at the name formed by adding WebKit's suffix for unfinished downloads to the real one.
  ASSERT_EQ(symlink((outside + "/bashrc").c_str(), (folder + "/via.txt.wkdownload").c_str()), 0);
  // The final name itself is taken by a link, so the download has to move on to a number rather
  // than follow it.
  ASSERT_EQ(symlink((outside + "/profile").c_str(), (folder + "/via.txt").c_str()), 0);
  std::ofstream(folder + "/via.txt.wkdownload~") << "the user's backup";
  // Planted beside the name the download is going to get. It must neither be followed nor make the
  // shell skip that name.
  ASSERT_EQ(symlink((outside + "/notes").c_str(), (folder + "/via (1).txt.wkdownload").c_str()), 0);
  // Nine clashes for the long name: its tenth alternative still fits with every suffix.
  for (int n = 0; n <= 9; ++n) {
    // Fills the plain name and the numbers 1 to 9, ten files in all, so the first free alternative
    // is number 10.
    std::string name = n == 0 ? long_name : shell::numbered_name(long_name, n);
    std::ofstream(folder + "/" + name) << "mine";
  }
  const auto outside_before = folder_state(outside);
  // Both snapshots are taken after the planting and before the first click, so any later
  // difference comes from the downloads.
  const auto inside_before = folder_state(folder);

  click_download(view, "/files/via.txt");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 1; }));
  // Started only after the first has finished, so the entries in the log are in a known order.
  click_download(view, "/files/long.txt");
  ASSERT_TRUE(wait_until([&] { return log.finished.size() == 2; }));

  EXPECT_EQ(folder_state(outside), outside_before);
  auto inside = folder_state(folder);
  // Compares link targets as well as contents, so a planted link that was removed or replaced
  // counts as a change.
  for (const auto& [name, held] : inside_before) EXPECT_EQ(inside[name], held) << name;
  ASSERT_TRUE(log.finished[0].success);
  // via.txt is taken by the link, so the first numbered name is used, although a link with
  // WebKit's suffix sits next to it.
  EXPECT_EQ(log.finished[0].path, std::optional<std::string>(folder + "/via (1).txt"));
  EXPECT_EQ(inside["via (1).txt"], "the page's bytes");
  ASSERT_TRUE(log.finished[1].success);
  const std::string tenth = shell::numbered_name(long_name, 10);
  EXPECT_EQ(log.finished[1].path, std::optional<std::string>(folder + "/" + tenth));
  EXPECT_EQ(inside[tenth], "long");
  // Nothing else: no temporary file or folder stays behind.
  EXPECT_EQ(inside.size(), inside_before.size() + 2);
}

// --- overlay icon ------------------------------------------------------------------------

TEST(OverlayIcon, ShowsInNetWmIconAndClearsBackToThePlainIcon) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  ASSERT_NE(build_and_load(principal("badge", origin_a().url("/plain.html"))), nullptr);
  GtkWindow* gtk_window = window_titled("badge");
  auto window = app().find_window("badge");
  ASSERT_TRUE(window);
  // Kept for comparison at the end, when the overlay has been removed.
  std::vector<WmIcon> plain = read_wm_icons(gtk_window);
  ASSERT_FALSE(plain.empty());  // the application icon

  shell::RgbaImage red{.rgba = {}, .width = 16, .height = 16};
  // Adds four bytes for each of the 256 pixels, opaque red, 1024 bytes in all.
  for (int i = 0; i < 16 * 16; ++i) red.rgba.insert(red.rgba.end(), {255, 0, 0, 255});
  ASSERT_TRUE(window->set_overlay_icon(red));
  // The 32 by 32 size appears while an overlay is set and is gone once it is cleared, so the test
  // uses it as the sign of either state. The pointer refers into the given vector and is valid
  // only while that vector is unchanged.
  auto small_icon = [&](const std::vector<WmIcon>& icons) -> const WmIcon* {
    for (const WmIcon& icon : icons) {
      if (icon.width == 32 && icon.height == 32) return &icon;
    }
    return nullptr;
  };
  std::vector<WmIcon> badged;
  ASSERT_TRUE(wait_until([&] {
    badged = read_wm_icons(gtk_window);
    return small_icon(badged) != nullptr;
  }));
  // Refers into badged, so the reading after clearing goes into a vector of its own.
  const WmIcon& icon = *small_icon(badged);
  // The 16 x 16 dot fills the bottom-right quarter exactly, over the scaled application icon.
  EXPECT_EQ(icon.at(16, 16), 0xFFFF0000u);
  // The far corner of the dot; with the near corner at 16,16 it shows that the dot spans the whole
  // quarter. The value is alpha, red, green, blue: opaque red.
  EXPECT_EQ(icon.at(31, 31), 0xFFFF0000u);
  // One pixel outside the dot diagonally, and next a point in the bottom-left quarter; neither may
  // be covered.
  EXPECT_NE(icon.at(15, 15), 0xFFFF0000u);
  EXPECT_NE(icon.at(8, 24), 0xFFFF0000u);

  ASSERT_TRUE(window->set_overlay_icon(std::nullopt));
  std::vector<WmIcon> cleared;
  ASSERT_TRUE(wait_until([&] {
    cleared = read_wm_icons(gtk_window);
    return small_icon(cleared) == nullptr;
  }));
  ASSERT_EQ(cleared.size(), plain.size());
  // Compares pixel by pixel, so a leftover of the overlay in any size would be found.
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(cleared[i].argb, plain[i].argb);

  // Three bytes where 16 by 16 needs 1024: the call must report an error rather than read past the
  // end.
  shell::RgbaImage broken{.rgba = {1, 2, 3}, .width = 16, .height = 16};
  EXPECT_FALSE(window->set_overlay_icon(broken));
}

// --- window events and placement ---------------------------------------------------------

bool has_event(const std::string& label, shell::WindowEventKind kind, std::size_t after) {
  // Looks only at events from the given index on, so an earlier event of the same kind does not
  // count. The lock is held for the whole scan because the record may grow meanwhile.
  auto& record = recorded();
  std::lock_guard lock(record.mutex);
  for (std::size_t i = after; i < record.window_events.size(); ++i) {
    if (record.window_events[i].first == label && record.window_events[i].second == kind) {
      return true;
    }
  }
  return false;
}

// Gives a mark for has_event: taken just before an action, it separates what follows from what
// came earlier.
std::size_t event_count() {
  std::lock_guard lock(recorded().mutex);
  return recorded().window_events.size();
}

TEST(WindowEvents, IconifyIsAResizeAndACloseRequestCanBeCancelled) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  ASSERT_NE(build_and_load(principal("events", origin_a().url("/plain.html"))), nullptr);
  GtkWindow* gtk_window = window_titled("events");
  auto window = app().find_window("events");
  ASSERT_TRUE(window);
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gtk_window)); }));

  std::size_t mark = event_count();
  // Done through GTK and not through the shell's handle, so the shell has to notice a change it
  // did not start.
  gtk_window_iconify(gtk_window);
  EXPECT_TRUE(wait_until([&] { return window->is_minimized().value_or(false); }));
  EXPECT_TRUE(has_event("events", shell::WindowEventKind::Resized, mark));
  EXPECT_TRUE(window->is_visible().value_or(false));  // a minimized window is visible
  mark = event_count();
  ASSERT_TRUE(window->unminimize());
  // The fallback of true makes a failed query count as still minimized, so the wait does not end
  // on an error.
  EXPECT_TRUE(wait_until([&] { return !window->is_minimized().value_or(true); }));
  EXPECT_TRUE(has_event("events", shell::WindowEventKind::Resized, mark));

  // Close requests for this label are cancelled from here on, and the label is not removed again
  // in this test.
  protected_labels().push_back("events");
  mark = event_count();
  gtk_window_close(gtk_window);
  EXPECT_TRUE(wait_until(
      [&] { return has_event("events", shell::WindowEventKind::CloseRequested, mark); }));
  // Time for the window to go if the cancellation did not work; the request event alone does not
  // show that it stayed.
  pump(200);
  EXPECT_TRUE(app().find_window("events"));
  EXPECT_TRUE(window->is_visible().value_or(false));
  // A close request that is over cannot be cancelled later.

  ASSERT_NE(build_and_load(principal("closable", origin_a().url("/plain.html"))), nullptr);
  // The handle is kept past the end of its window, to see how it answers afterwards.
  auto closable = app().find_window("closable");
  gtk_window_close(window_titled("closable"));
  EXPECT_TRUE(wait_until([&] { return !app().find_window("closable"); }));
  // A handle without a window must give an error the caller can read, and the text must say that
  // the window is gone.
  auto gone = closable->show();
  ASSERT_FALSE(gone);
  EXPECT_NE(gone.error().text.find("gone"), std::string::npos);
}

// Window managers may place a window anew each time it is mapped, so the position is checked while
// hidden and again after showing, once in the old place and once in a new one.
TEST(Placement, AHiddenWindowComesBackAtItsPlace) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  ASSERT_NE(build_and_load(principal("place", origin_a().url("/plain.html"))), nullptr);
  auto window = app().find_window("place");
  ASSERT_TRUE(window);
  const shell::PhysicalPosition target{300, 200};
  ASSERT_TRUE(window->set_position(target));
  ASSERT_TRUE(wait_until(
      [&] { return window->outer_position().value_or(shell::PhysicalPosition{}) == target; }));
  ASSERT_TRUE(window->hide());
  pump(200);
  // While hidden, the window still reports the place it had.
  EXPECT_EQ(window->outer_position().value_or(shell::PhysicalPosition{}), target);
  ASSERT_TRUE(window->show());
  ASSERT_TRUE(
      wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window_titled("place"))); }));
  // Lets a late move by the window manager arrive before the position is read again.
  pump(300);
  EXPECT_EQ(window->outer_position().value_or(shell::PhysicalPosition{}), target);

  // Moved while hidden (one window taking another's place): it comes back at the new place.
  const shell::PhysicalPosition elsewhere{420, 260};
  ASSERT_TRUE(window->hide());
  pump(200);
  // Set while the window is not mapped, so it has to be remembered and applied when the window is
  // shown.
  ASSERT_TRUE(window->set_position(elsewhere));
  ASSERT_TRUE(window->show());
  EXPECT_TRUE(wait_until(
      [&] { return window->outer_position().value_or(shell::PhysicalPosition{}) == elsewhere; }));
  // The wait above ends at the first match, so the position is read once more after a pause to see
  // that it holds.
  pump(300);
  EXPECT_EQ(window->outer_position().value_or(shell::PhysicalPosition{}), elsewhere);
}

// A worker's window operations run on the UI thread and wait for it.
TEST(Handles, WorkAndAnswerFromAWorkerThread) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  ASSERT_NE(build_and_load(principal("worker", origin_a().url("/plain.html"))), nullptr);
  // Written by the worker and read by the waiting thread, hence atomic. 0 means not finished, 1
  // that all operations worked, 2 that one failed.
  std::atomic<int> state{0};
  std::string title_seen;
  app().spawn([&] {
    auto window = app().find_window("worker");
    // Stops at the first operation that fails, so a window that was not found is not used.
    bool ok = window && window->set_title("from a worker") && window->is_visible().value_or(false);
    state = ok ? 1 : 2;
  });
  // The waiting has to keep the main loop running, because the worker's operations are carried out
  // there. Blocking this thread on the worker would leave both waiting for each other.
  ASSERT_TRUE(wait_until([&] { return state != 0; }));
  EXPECT_EQ(state, 1);
  // Finding the window under its new title shows that the worker's change reached GTK itself.
  EXPECT_NE(window_titled("from a worker"), nullptr);
}

}  // namespace
}  // namespace pravela::test
