// What the web-side smoke tests share: two local HTTP servers on loopback (two origins), the
// running application, and ways to wait for the loop and to ask a page what it sees.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include "main_loop_wait.hpp"
#include "pravela/shell/app.hpp"

namespace pravela::test {

struct Response {
  std::string body;
  std::string content_type = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  // Sends the headers with this Content-Length, then only the body, and cuts the connection.
  std::optional<std::size_t> cut_short_at_length;
  // Closes the connection without an answer: a site that is down.
  bool drop_connection = false;
};

// One origin: http://127.0.0.1:<port>, serving fixed pages and logging every path asked for.
class TestServer {
 public:
  TestServer();
  ~TestServer();
  void serve(const std::string& path, Response response);
  std::string origin() const;  // "http://127.0.0.1:PORT"
  std::string url(const std::string& path) const { return origin() + path; }
  int port() const { return port_; }
  int requests_for(const std::string& path) const;

 private:
  static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer self);
  SoupServer* server_ = nullptr;
  int port_ = 0;
  std::map<std::string, Response> pages_;
  mutable std::mutex mutex_;
  std::map<std::string, int> requests_;
};

// The application the tests run in, and the two origins: A is granted the test commands by
// the permission table, B is not.
shell::App& app();
TestServer& origin_a();
TestServer& origin_b();

using test_loop::pump;
using test_loop::wait_until;

// The web view of a window the tests built; windows are found by their GTK title, which the
// tests set to the label.
WebKitWebView* view_titled(const std::string& title);
GtkWindow* window_titled(const std::string& title);

// The JSON text of an expression's value in the page's main world ("ERROR: ..." on failure).
std::string evaluate(WebKitWebView* view, const std::string& expression);
// The JSON text of an async function body's result (await allowed), or "ERROR: ...".
std::string call_async(WebKitWebView* view, const std::string& body);
// Waits until the view finished loading `address` (the document's readyState is complete).
bool wait_for_page(WebKitWebView* view, const std::string& address, int timeout_ms = 10000);

// The program side the tests watch.
struct Recorded {
  std::mutex mutex;
  std::vector<std::pair<std::string, shell::WindowEventKind>> window_events;
};
Recorded& recorded();
// Window labels whose close requests the listener cancels.
std::vector<std::string>& protected_labels();

// The settings of a principal window the tests build: titled with its label, and dropped files left
// to the page.
shell::WindowSpec principal(const std::string& label, const std::string& address);
// Builds the window and waits for its page; null (the test failed already) when either fails.
WebKitWebView* build_and_load(shell::WindowSpec spec);
// A page to serve, as HTML.
Response page(std::string html);
// The value of a JSON text; the test fails when the text is not JSON.
nlohmann::json parsed(const std::string& text);
// Runs xdotool with these arguments on the test's display; the test fails when it does.
void xdotool(const std::string& arguments);

}  // namespace pravela::test
