// A window of the shell, the settings it is built from, and the hooks its web view calls.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pravela/shell/error.hpp"
#include "pravela/shell/geometry.hpp"
#include "pravela/url/url.hpp"

namespace pravela::shell {

class Window;

// The web-view environment of the view that asked for a new window. Opaque to the program: a
// popup built with it shares its opener's session and keeps `window.opener` working.
class WebViewEnvironment {
 public:
  virtual ~WebViewEnvironment() = default;
};

struct NewWindowFeatures {
  std::optional<LogicalSize> inner_size;
  std::optional<LogicalPosition> position;
  std::shared_ptr<const WebViewEnvironment> environment;
  // Whether the user's own action (a click, a key) led to the request; a script acting on its
  // own, from a timer or a loop, did not.
  bool user_activated = false;
  // The address of the document that asks for the window (asking_document.hpp): the opening
  // frame's own, never the page around it; nullopt when nobody can be named, which the rules
  // judge as a foreign page.
  std::optional<url::Url> requested_from;
};

// A new-window request is either denied or served by a window the hook has just built.
struct NewWindowAnswer {
  std::shared_ptr<Window> window;  // null: denied
  static NewWindowAnswer deny() { return {}; }
  static NewWindowAnswer serve(std::shared_ptr<Window> w) { return {std::move(w)}; }
};

struct DownloadRequested {
  url::Url source;
  std::string destination;  // the proposed path; the hook may change it
};

struct DownloadFinished {
  url::Url source;
  std::optional<std::string> path;
  bool success = false;  // complete: not failed, not cancelled, every announced byte received
};

using DownloadEvent = std::variant<DownloadRequested, DownloadFinished>;

enum class NavigationAnswer { Proceed, Cancel };
// Read for a DownloadRequested only: a download that has finished cannot be refused.
enum class DownloadAnswer { Accept, Refuse };

// All hooks are called on the UI thread. The navigation hook sees top-level navigations only.
using NavigationHook = std::function<NavigationAnswer(const url::Url& target)>;
using NewWindowHook =
    std::function<NewWindowAnswer(const url::Url& target, const NewWindowFeatures& features)>;
using DownloadHook = std::function<DownloadAnswer(DownloadEvent& event)>;
using TitleHook = std::function<void(Window& window, std::string_view title)>;

struct WindowSpec {
  std::string label;  // also the label of the window's one web view
  url::Url initial_url;
  // Where the failure page of any other page offers to go back to (the panel's start address);
  // none: the failure page offers only to try again.
  std::optional<url::Url> home;
  std::string title;
  std::optional<LogicalSize> inner_size;  // shell default when absent
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalPosition> position;  // system placement when absent
  bool visible = true;
  bool shell_handles_dropped_files = true;  // false: drops reach the page
  // Run at the start of every top-level document, after the shell's own scripts, in order.
  std::vector<std::string> document_start_scripts;
  NavigationHook on_navigation;
  NewWindowHook on_new_window;
  DownloadHook on_download;
  TitleHook on_title;
  // Set when the window serves a new-window request (built inside the new-window hook).
  std::shared_ptr<const WebViewEnvironment> environment;
};

// A handle on a window, resolved by label on the UI thread at every call: it may be used from
// any thread, and an operation on a window that is gone answers an error.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  // The label of the web view the window hosts, if it hosts one.
  virtual std::optional<std::string> webview_label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status unminimize() = 0;
  // Refused for a hidden window, which stays hidden (a minimized one is focused).
  virtual Status set_focus() = 0;
  virtual Status maximize() = 0;
  virtual Status unmaximize() = 0;

  virtual Result<bool> is_visible() = 0;  // a minimized window is visible
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_maximized() = 0;

  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<PhysicalSize> inner_size() = 0;
  virtual Status set_position(PhysicalPosition position) = 0;
  virtual Status set_inner_size(PhysicalSize size) = 0;
  virtual Status set_title(std::string_view title) = 0;

  // Shows or hides the web view alone; the page's visibility state follows.
  virtual Status set_webview_visible(bool visible) = 0;
  virtual Status navigate(const url::Url& target) = 0;
  // A 16 x 16 overlay on the window's taskbar icon; nullopt clears it.
  virtual Status set_overlay_icon(const std::optional<RgbaImage>& overlay) = 0;
};

enum class WindowEventKind { Resized, Focused, CloseRequested, Other };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Other;
  // Set for CloseRequested: keeps the window open.
  std::function<Status()> cancel_close;
};

}  // namespace pravela::shell
