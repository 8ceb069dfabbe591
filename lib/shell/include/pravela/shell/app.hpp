// The application handle every callback receives, and the builder that assembles it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pravela/shell/command.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/geometry.hpp"
#include "pravela/shell/plumbing/permissions.hpp"
#include "pravela/shell/state.hpp"
#include "pravela/shell/texts.hpp"
#include "pravela/shell/tray.hpp"
#include "pravela/shell/window.hpp"
#include "pravela/url/url.hpp"

namespace pravela::shell {

// The running application. It outlives every callback, hook and task (it lives until the
// process ends), so they may hold a reference to it. Every member may be called from any
// thread unless it says otherwise.
class App {
 public:
  virtual ~App() = default;

  // Windows, found by label each time; null when there is none.
  virtual std::shared_ptr<Window> find_window(std::string_view label) = 0;
  virtual Result<std::shared_ptr<Window>> build_window(WindowSpec spec) = 0;

  virtual StateRegistry& state() = 0;

  // Runs the task on a worker thread; never waits for it.
  virtual void spawn(std::function<void()> task) = 0;
  // Ends the event loop; the facilities wind down and the process ends with the code.
  virtual void exit(int code) = 0;

  // Opener and notifications. From a worker they wait for the answer (notifications at most a
  // short timeout); on the UI thread they only start the request and answer success, because
  // the UI thread never waits.
  virtual Status open_with_default_handler(std::string_view url) = 0;
  virtual Status show_notification(std::string_view title, std::string_view body) = 0;

  // Deep links: the ones that started this process, and the announcements of later ones (a
  // JSON array of URL strings). The handler runs on the UI thread.
  virtual Result<std::vector<url::Url>> launch_urls() = 0;
  virtual void on_deep_link(
      std::function<void(App& app, std::string_view payload_json)> handler) = 0;

  // Menus and the tray icon; UI thread only.
  virtual Result<MenuItem> create_menu_item(std::string id, std::string text,
                                            MenuItemState state) = 0;
  virtual Result<Menu> create_menu(std::vector<MenuItem> items) = 0;
  virtual Status build_tray(TraySpec spec) = 0;
  // Ticks or clears a check item of the tray's menu.
  virtual Status set_menu_item_checked(std::string_view id, bool checked) = 0;

  // Starting with the user's session (UI thread): whether the system's login entry for the
  // program is there and on, and the switch, which writes or removes it. Whether this process
  // was started by that entry (its own command line;
  // pravela/shell/rules/desktop/start_at_login.hpp).
  virtual Result<bool> starts_at_login() = 0;
  virtual Status set_starts_at_login(bool on) = 0;
  virtual bool started_at_login() = 0;

  // The program's own window of the answers kept for sites' permission requests, where the
  // user changes or forgets them; brought forward when open. UI thread only.
  virtual Status show_site_settings() = 0;

  // The application icon at every size it has, smallest first; empty when there is none.
  virtual std::vector<RgbaImage> default_window_icons() = 0;
  virtual Result<RgbaImage> decode_png(std::span<const unsigned char> png) = 0;
};

// The facilities, installed in order; the shell initializes them in the same order.
using SecondLaunchCallback =
    std::function<void(App& app, const std::vector<std::string>& argv, const std::string& cwd)>;

struct SingleInstanceGuard {
  SecondLaunchCallback on_second_launch;
};

struct DeepLinkComponent {};  // its schemes come from ShellConfig

struct PlacementProperties {
  bool size = true;
  bool position = true;
  bool maximized = true;
  bool decorations = true;
  bool fullscreen = true;
  bool visible = true;
};

struct WindowPlacementComponent {
  std::string file_name;  // inside the user's configuration folder for the identifier
  PlacementProperties remembered;
  std::function<bool(std::string_view label)> tracks;  // which windows are remembered
};

struct OpenerFacility {};
struct NotificationFacility {};

using Facility = std::variant<SingleInstanceGuard, DeepLinkComponent, WindowPlacementComponent,
                              OpenerFacility, NotificationFacility>;

struct ShellConfig {
  std::string identifier;  // single-instance key and configuration folder name
  std::string product_name;
  std::vector<std::string> deep_link_schemes;
  // The application icon at every size it is drawn at, as PNG data that outlives the
  // application (embedded in the binary): every window's icons and default_window_icons(). The
  // system picks the size it shows (large ones at high scales). Empty: the shell has no icon.
  std::vector<std::span<const unsigned char>> window_icon_pngs;
  // The program's words for every text the shell shows (texts.hpp); a build without them fails.
  const TextTable* texts = nullptr;
};

using SetupHook =
    std::function<Status(App& app)>;  // once, on the UI thread, when the loop is ready
using WindowListener = std::function<void(App& app, Window& window, WindowEvent& event)>;

// A built application, ready to run its event loop on the calling thread.
class Runner {
 public:
  virtual ~Runner() = default;
  virtual App& app() = 0;
  // Runs until exit is requested; answers the exit code. A failing setup hook ends the process
  // with "Failed to setup app: " and the error on the error output.
  virtual int run() = 0;
};

class AppBuilder {
 public:
  virtual ~AppBuilder() = default;
  virtual void install(Facility facility) = 0;
  virtual StateRegistry& state() = 0;
  virtual void set_command_handler(CommandHandler handler) = 0;
  virtual void set_ui_thread_commands(UiThreadCommands commands) = 0;
  virtual void set_setup(SetupHook hook) = 0;
  virtual void set_window_listener(WindowListener listener) = 0;
  // A second launch of a running application forwards its command line and ends the process
  // with status 0 inside build.
  virtual Result<std::unique_ptr<Runner>> build(const ShellConfig& config,
                                                PermissionTable permissions) = 0;
};

}  // namespace pravela::shell
