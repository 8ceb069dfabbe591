/*
 * Runs the web tests inside a live shell: main starts two loopback servers, builds the shell, and
 * lets its setup callback run the whole suite and then ask the shell to exit. Tests reach these
 * through app(), origin_a() and origin_b(), which need the pointers main sets first. A test
 * registers its responses with serve, then build_and_load opens a window, finds its view by title
 * and waits for the page. Script calls are asynchronous in WebKit; evaluate and call_async wait
 * until a callback has filled in their result. Window events reach the tests through recorded().
 */
#include "harness.hpp"
#include "texts/product_texts.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>

#include "pravela/shell/gtk/gtk_shell.hpp"
#include "pravela/url/pattern.hpp"

namespace pravela::test {
namespace {

// Not owned here. The servers are set at the start of main, the app at the start of the setup
// callback, before any test runs.
shell::App* running_app = nullptr;
TestServer* server_a = nullptr;
TestServer* server_b = nullptr;

// Writes the response by hand on the stolen connection, so that libsoup cannot replace the false
// length with the real one. cut_short_at_length must hold a value.
void write_raw_cut_response(SoupServerMessage* message, const Response& response) {
  // The body ends before the length the headers announce: a download broken off by the server.
  GIOStream* stream = soup_server_message_steal_connection(message);
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + response.content_type +
                     "\r\nContent-Length: " + std::to_string(*response.cut_short_at_length) +
                     "\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "\r\n" + response.body;
  GOutputStream* out = g_io_stream_get_output_stream(stream);
  g_output_stream_write_all(out, head.data(), head.size(), nullptr, nullptr, nullptr);
  // Closing here ends the body early: with 10 bytes sent and 1000 announced, the client sees the
  // connection end 990 bytes short.
  g_io_stream_close(stream, nullptr, nullptr);
  g_object_unref(stream);
}

// Fills the optional that evaluate is waiting on. Failures arrive as text starting with "ERROR: ",
// so a test sees them in its comparison instead of waiting for the timeout.
void on_js_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* out = static_cast<std::optional<std::string>*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    *out = std::string("ERROR: ") + (error != nullptr ? error->message : "?");
    if (error != nullptr) g_error_free(error);
    return;
  }
  // The result is JSON text, so a string comes back with its quotes. A value that JSON cannot
  // express, such as undefined, gives null here and is reported as the bare word undefined.
  char* json = jsc_value_to_json(value, 0);
  *out = json != nullptr ? json : "undefined";
  g_free(json);
  g_object_unref(value);
}

// Does for call_async what on_js_done does for evaluate; each asynchronous call needs its own
// finish function. A rejected promise also ends up in the error branch.
void on_async_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* out = static_cast<std::optional<std::string>*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (value == nullptr) {
    *out = std::string("ERROR: ") + (error != nullptr ? error->message : "?");
    if (error != nullptr) g_error_free(error);
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  *out = json != nullptr ? json : "undefined";
  g_free(json);
  g_object_unref(value);
}

}  // namespace

TestServer::TestServer() {
  server_ = soup_server_new(nullptr, nullptr);
  // A null path makes this the handler for every path, so handle itself decides what is a 404.
  soup_server_add_handler(server_, nullptr, &TestServer::handle, this, nullptr);
  GError* error = nullptr;
  // Port 0 lets the system pick a free port. Two servers therefore have different ports, which
  // makes them different origins to the browser.
  if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::cerr << "cannot listen: " << error->message << std::endl;
    std::abort();
  }
  // The chosen port is known only after listening, so it is read back from the server's own
  // address. The caller owns both the list and its entries.
  GSList* uris = soup_server_get_uris(server_);
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

TestServer::~TestServer() {
  g_object_unref(server_);
}

// Replaces any earlier response for the path. A test uses this to change what an address answers
// between two loads.
void TestServer::serve(const std::string& path, Response response) {
  std::lock_guard lock(mutex_);
  pages_[path] = std::move(response);
}

std::string TestServer::origin() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

// Counts each request that reached the server, including those answered with 404 or dropped. A
// path never asked for gives 0.
int TestServer::requests_for(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto found = requests_.find(path);
  return found == requests_.end() ? 0 : found->second;
}

void TestServer::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                        gpointer data) {
  auto* self = static_cast<TestServer*>(data);
  std::optional<Response> response;
  {
    std::lock_guard lock(self->mutex_);
    self->requests_[path] += 1;
    if (auto found = self->pages_.find(path); found != self->pages_.end()) {
      // Copied under the lock so that the answer can be written after the lock is released, even
      // if serve replaces the entry meanwhile.
      response = found->second;
    }
  }
  if (!response) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  if (response->drop_connection) {
    // Closing the stolen connection without writing a byte makes the load fail as a network error
    // and not as an HTTP status. Stealing passes ownership, hence the unref.
    GIOStream* stream = soup_server_message_steal_connection(message);
    g_io_stream_close(stream, nullptr, nullptr);
    g_object_unref(stream);
    return;
  }
  if (response->cut_short_at_length) {
    write_raw_cut_response(message, *response);
    return;
  }
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  for (const auto& [name, value] : response->headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // Keeps WebKit from answering out of its cache, so a repeated load reaches the server, gets the
  // current response and is counted.
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_server_message_set_status(message, 200, nullptr);
  // The body is copied because response is a local that is gone when this handler returns.
  soup_server_message_set_response(message, response->content_type.c_str(), SOUP_MEMORY_COPY,
                                   response->body.data(), response->body.size());
}

shell::App& app() {
  return *running_app;
}
TestServer& origin_a() {
  return *server_a;
}
TestServer& origin_b() {
  return *server_b;
}

// Written by the window listener and read by tests; take its mutex around any access.
Recorded& recorded() {
  static Recorded instance;
  return instance;
}

// Windows whose label is in this list refuse to close, because listen cancels their close
// requests. The list outlives a single test, so a test that adds a label should take it out again.
std::vector<std::string>& protected_labels() {
  static std::vector<std::string> labels;
  return labels;
}

// The window's web view: its child, or the child of the overlay that carries the find bar.
WebKitWebView* view_in(GtkWindow* window) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  if (child != nullptr && GTK_IS_OVERLAY(child)) child = gtk_bin_get_child(GTK_BIN(child));
  return child != nullptr && WEBKIT_IS_WEB_VIEW(child) ? WEBKIT_WEB_VIEW(child) : nullptr;
}

GtkWindow* window_titled(const std::string& title) {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    const char* text = gtk_window_get_title(window);
    // Windows without a web view are passed over, so a plain GTK window with the same title is not
    // returned. If several match, the last in the list wins.
    if (text != nullptr && title == text && view_in(window) != nullptr) {
      found = window;
    }
  }
  // Frees only the list; the windows still belong to GTK.
  g_list_free(toplevels);
  return found;
}

WebKitWebView* view_titled(const std::string& title) {
  GtkWindow* window = window_titled(title);
  return window != nullptr ? view_in(window) : nullptr;
}

// Takes a script whose last value becomes the result, as JSON text. Other GTK events can be
// handled while this waits.
std::string evaluate(WebKitWebView* view, const std::string& expression) {
  std::optional<std::string> result;
  webkit_web_view_evaluate_javascript(view, expression.c_str(), -1, nullptr, nullptr, nullptr,
                                      on_js_done, &result);
  if (!wait_until([&] { return result.has_value(); })) return "ERROR: timed out";
  return *result;
}

// Takes a function body, not an expression: it must use return to give a value, and it may use
// await.
std::string call_async(WebKitWebView* view, const std::string& body) {
  std::optional<std::string> result;
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr,
                                                 nullptr, on_async_done, &result);
  if (!wait_until([&] { return result.has_value(); })) return "ERROR: timed out";
  return *result;
}

bool wait_for_page(WebKitWebView* view, const std::string& address, int timeout_ms) {
  return wait_until(
      [&] {
        const char* uri = webkit_web_view_get_uri(view);
        // The address is compared first because, right after a navigation is requested, the view
        // may still show the earlier page as fully loaded.
        if (uri == nullptr || address != uri || webkit_web_view_is_loading(view)) return false;
        return evaluate(view, "document.readyState") == "\"complete\"";
      },
      timeout_ms);
}

// The title is set to the label so that view_titled(label) can find the window later. The address
// must parse, since the result is used unchecked.
shell::WindowSpec principal(const std::string& label, const std::string& address) {
  shell::WindowSpec spec;
  spec.label = label;
  spec.initial_url = *url::parse(address);
  spec.title = label;
  spec.shell_handles_dropped_files = false;
  return spec;
}

WebKitWebView* build_and_load(shell::WindowSpec spec) {
  // Both are copied out first, because the spec is moved into build_window and must not be read
  // afterwards.
  std::string address = spec.initial_url.href();
  std::string label = spec.label;
  auto built = app().build_window(std::move(spec));
  EXPECT_TRUE(built) << (built ? "" : built.error().text);
  if (!built) return nullptr;
  WebKitWebView* view = view_titled(label);
  EXPECT_NE(view, nullptr);
  if (view != nullptr) {
    // A page that does not load records a failure but still returns the view. Null means that no
    // window was built or no view was found.
    EXPECT_TRUE(wait_for_page(view, address)) << address;
  }
  return view;
}

Response page(std::string html) {
  Response response;
  response.body = std::move(html);
  return response;
}

nlohmann::json parsed(const std::string& text) {
  // The last argument turns exceptions off: bad JSON gives a discarded value, which the next line
  // reports together with the text.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(value.is_discarded()) << text;
  return value;
}

void xdotool(const std::string& arguments) {
  std::string command = "xdotool " + arguments;
  int status = 0;
  // The first check covers starting the program, the second its exit status. A failed ASSERT
  // leaves only this function, so the calling test goes on.
  ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
  ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
}

}  // namespace pravela::test

namespace {

using namespace pravela;

// Grants the commands to pages of one origin only. main passes the first server's, so pages from
// origin_b get none of them.
shell::PermissionTable test_table(const std::string& origin) {
  shell::PermissionTable table;
  auto pattern = url::UrlPattern::parse(origin + "/*");
  if (!pattern) {
    std::cerr << "the test pattern does not parse" << std::endl;
    std::abort();
  }
  // Every window: popups must be kept out by the shell itself, not by the table.
  shell::CommandGrant grant{.window = "*", .webview = "*", .local = false, .page = *pattern};
  for (std::string command :
       {std::string("test.echo"), std::string("test.fail"), std::string("test.window"),
        std::string(shell::kToggleMaximizeCommand), std::string(shell::kStartDraggingCommand),
        std::string(shell::kPrintCommand)}) {
    table.allowed[command].push_back(grant);
  }
  return table;
}

// Replies are JSON text, so the echo returns its arguments as they came and the label is put in
// quotes by hand. Any command not named here gets nullopt, including the shell's own ones granted
// in test_table.
std::optional<shell::CommandReply> handle_command(shell::App&, const shell::CommandCall& call) {
  if (call.command == "test.echo") return call.arguments.json();
  if (call.command == "test.fail") return shell::fail("boom");
  if (call.command == "test.window") return "\"" + call.window->label() + "\"";
  return std::nullopt;
}

// Records each event first, so a close that is then cancelled still shows up. The lock is released
// before cancel_close is called.
void listen(shell::App&, shell::Window& window, shell::WindowEvent& event) {
  auto& record = test::recorded();
  {
    std::lock_guard lock(record.mutex);
    record.window_events.emplace_back(window.label(), event.kind);
  }
  if (event.kind == shell::WindowEventKind::CloseRequested) {
    for (const std::string& label : test::protected_labels()) {
      if (label == window.label()) shell::ignore(event.cancel_close());
    }
  }
}

std::vector<unsigned char> read_icon() {
  std::ifstream file(PRAVELA_TEST_ICON, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  static test::TestServer a;
  static test::TestServer b;
  test::server_a = &a;
  test::server_b = &b;
  static std::vector<unsigned char> icon = read_icon();

  // The shell gets only the program name, so the test options in argv never reach it.
  char* program = argv[0];
  auto builder = shell::gtk::make_app_builder(1, &program);
  builder->set_command_handler(handle_command);
  builder->set_window_listener(listen);
  // Stays 1 unless the suite runs, so a shell that ends before its setup counts as a failure.
  int result = 1;
  // The suite runs inside the setup callback because the tests need a live app. They pump events
  // themselves while they wait, and the exit request afterwards lets run() return.
  builder->set_setup([&](shell::App& running) -> shell::Status {
    test::running_app = &running;
    result = RUN_ALL_TESTS();
    running.exit(result);
    return {};
  });
  shell::ShellConfig config{.identifier = "test.pravela.webshell",
                            .product_name = "Pravela",
                            .deep_link_schemes = {},
                            .window_icon_pngs = {icon},
                            .texts = &texts::product_texts()};
  // The table can be built only now, as the first server's origin contains the port it was given
  // when it started.
  auto runner = builder->build(config, test_table(a.origin()));
  if (!runner) {
    std::cerr << "the shell did not start: " << runner.error().text << std::endl;
    return 2;
  }
  (void)(*runner)->run();
  return result;
}
