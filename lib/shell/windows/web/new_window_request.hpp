// A page's request for a new window, while the program decides it and, when it builds a popup,
// while the popup's web view is made. WebView2 asks for the answer inside its event; the answer
// that keeps `window.opener` and the handle the page holds is the new view itself (NewWindow),
// and making a view takes a trip through the loop. So the request is deferred, and completed
// exactly once: with the popup's view, or handled with no window (never the web view's own
// default window, which would be a window the shell does not know).
#pragma once

#include <optional>

#include "common/com_ptr.hpp"
#include "pravela/shell/window.hpp"
#include "pravela/url/url.hpp"
#include "web/webview2.hpp"

namespace pravela::shell::windows {

// The target and the features the page asked for (a size or position only when it gave one).
struct NewWindowAsked {
  url::Url target;
  std::optional<LogicalSize> inner_size;
  std::optional<LogicalPosition> position;
  // WebView2 says whether the user's own action led to the request.
  bool user_activated = false;
  // The address of the frame whose document asked, as the runtime names it; nullopt when it
  // names none.
  std::optional<url::Url> opened_by;
};

// What the event carries; nullopt when its address is not one (the request is then denied). An
// empty address asks for a blank window.
std::optional<NewWindowAsked> read_new_window(ICoreWebView2NewWindowRequestedEventArgs* args);

// The environment a popup is built with: the request it serves.
class NewWindowRequest final : public WebViewEnvironment {
 public:
  // Takes the event's deferral at once (inside the event).
  explicit NewWindowRequest(ICoreWebView2NewWindowRequestedEventArgs* args);
  // A request left open is denied: the page must not wait for ever.
  ~NewWindowRequest() override;
  NewWindowRequest(const NewWindowRequest&) = delete;
  NewWindowRequest& operator=(const NewWindowRequest&) = delete;

  // A window takes the request (the first one only): it will serve it with its view.
  bool claim();
  bool claimed() const { return claimed_; }
  bool open() const { return !completed_; }

  // The popup's view is ready and has not navigated yet: it becomes the page's new window.
  void serve(ICoreWebView2* view);
  // No window: the request is handled, the page gets none.
  void deny();

 private:
  void complete();

  ComPtr<ICoreWebView2NewWindowRequestedEventArgs> args_;
  ComPtr<ICoreWebView2Deferral> deferral_;
  bool claimed_ = false;
  bool completed_ = false;
};

}  // namespace pravela::shell::windows
