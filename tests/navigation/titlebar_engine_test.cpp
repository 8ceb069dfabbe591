// The title-bar script in a real engine (WebKitGTK), with real pointer events from the X server
// (xdotool), given a strip of its own as a platform without a system title bar would give it.
// The host command channel is a stand-in that records the commands the script sends.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "main_loop_wait.hpp"
#include "navigation/titlebar_script.hpp"

namespace pravela::navigation {
namespace {

constexpr TitlebarArea kStrip{.x = 8, .height = 40};

// Records every command instead of carrying it to a host; answers like the real channel.
constexpr char kRecordingChannel[] = R"(
  window.__sent = [];
  Object.defineProperty(window, '__pravelaHost', { value: Object.freeze({
    invoke(command) { window.__sent.push(command); return Promise.resolve(null); } }) });
)";

// A strip of 40 px with one element of each sort side by side, and plain page below it. The
// page's own listener runs after the script's and tells whether the press was held back.
constexpr char kPage[] = R"(<!doctype html><html><head><style>
  body { margin: 0; font: 12px sans-serif; }
  #strip { display: flex; height: 40px; }
  #strip > * { width: 44px; height: 40px; margin: 0; padding: 0; border: 0; flex: none; }
  #below { height: 400px; }
  summary { height: 40px; }
</style><script>
  window.__early = document.documentElement.style.getPropertyValue('--titlebar-area-height');
  window.__prevented = [];
  document.addEventListener('mousedown', (e) => window.__prevented.push(e.defaultPrevented));
</script></head><body><div id="strip">
  <div id="empty">faixa</div>
  <a id="link" href="#x">a</a><button id="button">b</button><input id="field">
  <label id="label">l</label><div id="editable" contenteditable>e</div>
  <div id="not-editable" contenteditable="false">n</div>
  <div id="focusable" tabindex="0">f</div><div id="unfocusable" tabindex="-1">u</div>
  <div id="tab" role="tab"><span id="inside-tab">t</span></div>
  <div id="menu" role="menu">m</div><div id="presentation" role="presentation">p</div>
  <details><summary id="summary">s</summary></details>
</div><div id="below">abaixo</div></body></html>)";

using test_loop::pump;
using test_loop::wait_until;

void xdotool(const std::string& arguments) {
  std::string command = "xdotool " + arguments;
  int status = 0;
  ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
  ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
}

class TitlebarScript : public ::testing::Test {
 protected:
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }

  // A window with the script prepared for the panel origin, showing the page at `address`.
  void open(const std::string& address, TitlebarArea area = kStrip, bool with_channel = true) {
    std::optional<url::Url> panel = url::parse("https://pravela.test/panel");
    ASSERT_TRUE(panel);
    shell::Result<std::string> script = prepare_titlebar_script(panel->origin(), area);
    ASSERT_TRUE(script) << script.error().text;
    script_ = *script;

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    if (with_channel) add_script(manager, kRecordingChannel);
    add_script(manager, script_.c_str());
    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr));
    g_object_unref(manager);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 500);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    gtk_window_move(GTK_WINDOW(window_), 100, 100);
    gtk_window_present(GTK_WINDOW(window_));
    webkit_web_view_load_html(view_, kPage, address.c_str());
    ASSERT_TRUE(wait_until([&] {
      return !webkit_web_view_is_loading(view_) &&
             evaluate("document.readyState") == "\"complete\"";
    }));
    ASSERT_TRUE(wait_until([&] { return gtk_window_is_active(GTK_WINDOW(window_)); }));
    pump(200);
  }

  static void add_script(WebKitUserContentManager* manager, const char* source) {
    WebKitUserScript* script =
        webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }

  // The JSON text of an expression's value, or "ERROR: ...".
  std::string evaluate(const std::string& expression) {
    std::optional<std::string> result;
    webkit_web_view_evaluate_javascript(
        view_, expression.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* outcome, gpointer data) {
          auto& out = *static_cast<std::optional<std::string>*>(data);
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), outcome, &error);
          if (value == nullptr) {
            out = std::string("ERROR: ") + error->message;
            g_error_free(error);
            return;
          }
          char* json = jsc_value_to_json(value, 0);
          out = json != nullptr ? json : "undefined";
          g_free(json);
          g_object_unref(value);
        },
        &result);
    if (!wait_until([&] { return result.has_value(); })) return "ERROR: timed out";
    return *result;
  }

  // Screen coordinates of a point of an element, `dx` px in from its left edge.
  std::pair<int, int> point_of(const std::string& id, int dx = 10, int dy = 20) {
    std::string rect = evaluate("(() => { const r = document.getElementById('" + id +
                                "').getBoundingClientRect(); return [r.x, r.y]; })()");
    int x = 0;
    int y = 0;
    EXPECT_EQ(std::sscanf(rect.c_str(), "[%d,%d]", &x, &y), 2) << id << ": " << rect;
    gint origin_x = 0;
    gint origin_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view_)), &origin_x, &origin_y);
    return {origin_x + x + dx, origin_y + y + dy};
  }

  // Real pointer events; waits until the page has seen `presses` more mouse-downs.
  void press(const std::string& xdotool_arguments, int presses) {
    int before = std::atoi(evaluate("window.__prevented.length").c_str());
    xdotool(xdotool_arguments);
    EXPECT_TRUE(wait_until([&] {
      return std::atoi(evaluate("window.__prevented.length").c_str()) >= before + presses;
    })) << xdotool_arguments;
  }

  // The commands the page sent since the last call, as JSON; the record starts over.
  std::string sent_since() {
    pump(150);
    std::string sent = evaluate("window.__sent || null");
    evaluate("window.__sent && (window.__sent.length = 0), 0");
    return sent;
  }

  std::string at(const std::string& id, int dx = 10, int dy = 20) {
    auto [x, y] = point_of(id, dx, dy);
    return "mousemove " + std::to_string(x) + " " + std::to_string(y);
  }

  // Far enough apart in time that no two tests' clicks make one double click.
  void settle() { pump(600); }

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string script_;
};

TEST_F(TitlebarScript, StyleVariablesAreThereBeforeThePagesScripts) {
  open("https://pravela.test/panel/pedidos");
  EXPECT_EQ(evaluate("window.__early"), "\"40px\"");
  EXPECT_EQ(evaluate("document.documentElement.style.getPropertyValue('--titlebar-area-x')"),
            "\"8px\"");
  EXPECT_EQ(evaluate("getComputedStyle(document.documentElement)"
                     ".getPropertyValue('--titlebar-area-height').trim()"),
            "\"40px\"");
  // Nothing of the script's is left on the page's global object.
  EXPECT_EQ(evaluate("Object.keys(window).filter((k) => /titlebar|pending/i.test(k)).length"), "0");
}

TEST_F(TitlebarScript, APressOnEmptyStripDragsButNotOnInteractiveElements) {
  open("https://pravela.test/panel");
  press(at("empty") + " click 1", 1);
  EXPECT_EQ(sent_since(), R"(["window.start_dragging"])");
  EXPECT_EQ(evaluate("window.__prevented"), "[true]") << "no text selection starts";

  for (const char* id : {"link", "button", "field", "label", "editable", "focusable", "tab",
                         "inside-tab", "menu", "summary"}) {
    settle();
    press(at(id) + " click 1", 1);
    EXPECT_EQ(sent_since(), "[]") << id;
  }
  // Not interactive after all: the strip drags there.
  for (const char* id : {"not-editable", "unfocusable", "presentation"}) {
    settle();
    press(at(id) + " click 1", 1);
    EXPECT_EQ(sent_since(), R"(["window.start_dragging"])") << id;
  }
  // Below the strip, or another button.
  settle();
  press(at("below") + " click 1", 1);
  settle();
  press(at("empty") + " click 2", 1);
  EXPECT_EQ(sent_since(), "[]");
  // The strip is measured from the top of the view: 39 px is in, 40 is out.
  settle();
  press(at("empty", 10, 39) + " click 1", 1);
  settle();
  press(at("empty", 10, 40) + " click 1", 1);
  EXPECT_EQ(sent_since(), R"(["window.start_dragging"])");
}

TEST_F(TitlebarScript, ADoubleClickReleasedWhereItWasPressedTogglesMaximizeOnce) {
  open("https://pravela.test/panel");
  press(at("empty") + " click --repeat 2 --delay 80 1", 2);
  EXPECT_EQ(sent_since(), R"(["window.start_dragging","window.toggle_maximize"])");

  settle();
  press(at("empty") + " click --repeat 3 --delay 80 1", 3);
  EXPECT_EQ(sent_since(), R"(["window.start_dragging","window.toggle_maximize"])")
      << "the third click toggles nothing more";

  // The pointer moves between the second press and its release.
  settle();
  auto [x, y] = point_of("empty");
  press(at("empty") + " click 1 sleep 0.08 mousedown 1 mousemove " + std::to_string(x + 3) + " " +
            std::to_string(y) + " mouseup 1",
        2);
  EXPECT_EQ(sent_since(), R"(["window.start_dragging"])");

  // A double click on an interactive element, or below the strip.
  settle();
  press(at("button") + " click --repeat 2 --delay 80 1", 2);
  settle();
  press(at("below") + " click --repeat 2 --delay 80 1", 2);
  EXPECT_EQ(sent_since(), "[]");
}

TEST_F(TitlebarScript, AnotherOriginOrAPageWithoutTheChannelIsLeftUntouched) {
  for (const char* address : {"https://elsewhere.test/", "http://pravela.test/panel",
                              "https://pravela.test:8443/panel"}) {
    SCOPED_TRACE(address);
    open(address);
    EXPECT_EQ(evaluate("window.__early"), "\"\"");
    EXPECT_EQ(evaluate("document.documentElement.getAttribute('style')"), "null");
    press(at("empty") + " click --repeat 2 --delay 80 1", 2);
    EXPECT_EQ(sent_since(), "[]");
    EXPECT_EQ(evaluate("window.__prevented"), "[false,false]");
    gtk_widget_destroy(window_);
    window_ = nullptr;
    settle();
  }
  open("https://pravela.test/panel", kStrip, /*with_channel=*/false);
  EXPECT_EQ(evaluate("document.documentElement.getAttribute('style')"), "null");
}

TEST_F(TitlebarScript, WithHeightZeroItDoesNothingAtAll) {
  open("https://pravela.test/panel", kSystemTitlebar);
  EXPECT_EQ(evaluate("document.documentElement.getAttribute('style')"), "null");
  press(at("empty") + " click 1", 1);
  settle();
  press(at("empty") + " click --repeat 2 --delay 80 1", 2);
  EXPECT_EQ(sent_since(), "[]");
  EXPECT_EQ(evaluate("window.__prevented"), "[false,false,false]");
}

TEST_F(TitlebarScript, ARootElementCreatedLaterStillGetsTheVariables) {
  open("https://pravela.test/panel");
  // The script once more, in a document that has no root element yet.
  std::string run_without_root =
      "document.documentElement.remove();\n" + script_ +
      "\nwindow.__rootWasMissing = document.documentElement === null;"
      "document.appendChild(document.createElement('html'));"
      "document.documentElement.appendChild(document.createElement('body'));"
      "0";
  ASSERT_EQ(evaluate(run_without_root), "0");
  EXPECT_EQ(evaluate("window.__rootWasMissing"), "true");
  EXPECT_TRUE(wait_until([&] {
    return evaluate("document.documentElement.style.getPropertyValue('--titlebar-area-height')") ==
           "\"40px\"";
  }));
  EXPECT_EQ(evaluate("document.documentElement.style.getPropertyValue('--titlebar-area-x')"),
            "\"8px\"");
}

}  // namespace
}  // namespace pravela::navigation

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
