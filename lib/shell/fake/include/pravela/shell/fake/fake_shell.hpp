// An in-memory shell for tests: it keeps the state of every window, records every call the
// program makes in order, fails any operation on request, and lets the test play the user, the
// pages and the system (hooks, window events, tray clicks, menu items, deep links, second
// launches, page calls).
//
// Single-threaded: the test thread is the UI thread, and tasks run on it too, either at once
// (when the current event has returned) or when the test drains them.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pravela/shell/app.hpp"
#include "pravela/shell/plumbing/channel.hpp"
#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell::fake {

// When spawned tasks run.
enum class TaskMode {
  // As soon as the fake event that spawned them (fire_*, page_call, run...) has returned, as a
  // worker would pick them up; a task spawned outside any event runs at once.
  Immediate,
  // Only when the test calls run_tasks().
  Queued,
};

// Everything the fake knows about one window. Tests may read it and change it (to set up a
// situation) directly: that is not recorded in the call log.
struct FakeWindowState {
  std::string label;
  WindowSpec spec;  // as built: hooks, scripts, sizes, environment
  url::Url url;     // the page shown
  std::string title;
  bool visible = true;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool webview_visible = true;
  PhysicalPosition position;
  PhysicalSize inner_size;
  std::optional<PhysicalSize> min_inner_size;
  std::optional<RgbaImage> overlay;
};

struct FakeNotification {
  std::string title;
  std::string body;
  friend bool operator==(const FakeNotification&, const FakeNotification&) = default;
};

// Where a page call comes from, beyond its window.
struct FakeCaller {
  // The address the calling document reports; by default the page the window shows. The
  // window's page is always checked too, as the address its view committed last.
  std::optional<url::Url> page;
  bool top_level = true;  // false: a frame inside the page
};

// The answer of one page call, filled in when the channel answers.
class FakePageCall {
 public:
  bool answered() const { return reply_->has_value(); }
  // The answer; only when answered().
  const CommandReply& reply() const { return **reply_; }
  // The JSON result, or "error: <text>"; "(pending)" before the answer. Handy in EXPECT_EQ.
  std::string summary() const;

 private:
  friend class FakeApp;
  std::shared_ptr<std::optional<CommandReply>> reply_ =
      std::make_shared<std::optional<CommandReply>>();
};

// What a second process did instead of running, when another instance was running.
struct ForwardedLaunch {
  std::vector<std::string> argv;
  std::string cwd;
};

class FakeApp final : public App {
 public:
  static constexpr int kStillRunning = -1;  // what run() answers when nobody asked for exit

  FakeApp();
  ~FakeApp() override;

  // --- App ----------------------------------------------------------------------------------
  std::shared_ptr<Window> find_window(std::string_view label) override;
  Result<std::shared_ptr<Window>> build_window(WindowSpec spec) override;
  StateRegistry& state() override { return state_; }
  void spawn(std::function<void()> task) override;
  void exit(int code) override;
  Status open_with_default_handler(std::string_view url) override;
  Status show_notification(std::string_view title, std::string_view body) override;
  Result<std::vector<url::Url>> launch_urls() override;
  void on_deep_link(std::function<void(App& app, std::string_view payload_json)> handler) override;
  Result<MenuItem> create_menu_item(std::string id, std::string text, MenuItemState state) override;
  Result<Menu> create_menu(std::vector<MenuItem> items) override;
  Status build_tray(TraySpec spec) override;
  Status show_site_settings() override;
  Status set_menu_item_checked(std::string_view id, bool checked) override;
  Result<bool> starts_at_login() override;
  Status set_starts_at_login(bool on) override;
  bool started_at_login() override;
  std::vector<RgbaImage> default_window_icons() override;
  Result<RgbaImage> decode_png(std::span<const unsigned char> png) override;

  // --- The call log -------------------------------------------------------------------------
  // Every call the program made, in order, as "<subject>.<operation>(<arguments>)" where the
  // subject is a window label or "app", e.g. "main.show()", "main.set_position(10,20)",
  // "main.set_webview_visible(false)", "main.navigate(https://pravela.test/panel)",
  // "main.set_overlay_icon(16x16)" / "main.set_overlay_icon(none)", "app.build_window(main)",
  // "app.spawn()", "app.show_notification(Title, Body)", "app.exit(0)". Queries are recorded
  // too ("main.is_visible()"), and so are calls that failed. The shell's own page commands
  // appear as "main.start_dragging()", "main.toggle_maximize()", "main.print()".
  const std::vector<std::string>& calls() const { return calls_; }
  // Only the calls on one subject ("main", "app"), without the subject prefix: "show()".
  std::vector<std::string> calls_on(std::string_view subject) const;
  void clear_calls() { calls_.clear(); }

  // --- Failure injection ----------------------------------------------------------------------
  // Makes an operation answer the error text: "<label>.<operation>" for one window (also a
  // window built later with that label), "*.<operation>" for every window, "app.<operation>"
  // for the application (build_window, open_with_default_handler, show_notification,
  // launch_urls, create_menu_item, create_menu, build_tray, show_site_settings,
  // set_menu_item_checked, starts_at_login, set_starts_at_login, decode_png). `times` limits it
  // to the next n calls; by default it lasts until succeed().
  void fail(std::string operation, std::string text, int times = -1);
  void succeed(const std::string& operation);

  // --- Windows ----------------------------------------------------------------------------------
  FakeWindowState* window(std::string_view label);  // null when there is none
  std::vector<std::string> window_labels() const;   // sorted
  const std::vector<std::string>& closed_windows() const { return closed_; }
  // Logical to physical pixels for built windows (default 1).
  void set_scale_factor(std::uint32_t scale) { scale_ = scale; }
  // The opaque environment of a window's web view, as the new-window hook receives it.
  std::shared_ptr<const WebViewEnvironment> environment_of(std::string_view label);

  // --- Playing the user, the pages and the system ------------------------------------------------
  // Calls the window-event listener. A close request that the listener does not cancel closes
  // the window (it is gone afterwards). Nothing happens for an unknown label.
  void fire_window_event(std::string_view label, WindowEventKind kind);
  // A top-level navigation of the window's page: the navigation hook decides (no hook: allowed);
  // allowed, the window shows the address. Answers the hook's decision.
  bool fire_navigation(std::string_view label, const url::Url& target);
  // A page of the window asks for a new window, from a script acting on its own. The request
  // comes from the address the window shows. Without a hook the request is denied. A window
  // that serves the request shows the target (in place of its blank first page).
  NewWindowAnswer fire_new_window(std::string_view label, const url::Url& target,
                                  std::optional<LogicalSize> size = std::nullopt,
                                  std::optional<LogicalPosition> position = std::nullopt);
  // The same request, made on the user's own action (a click on a link or a button).
  NewWindowAnswer fire_user_new_window(std::string_view label, const url::Url& target);
  // The download hook (no hook: true).
  bool fire_download(std::string_view label, DownloadEvent& event);
  // The page's title changes: the title hook runs (the window title only changes if the program
  // sets it).
  void fire_title_change(std::string_view label, std::string_view title);
  // Tray icon and tray menu events, as the system delivers them.
  void click_tray(const TrayIconEvent& event);
  void choose_menu_item(std::string_view item_id);
  // A deep-link announcement with this payload, to every subscribed handler.
  void announce_deep_links(std::string_view payload_json);
  // Another launch of the program reaches this instance: the deep-link component announces a
  // deep link on its command line (if it is installed and finds one), then the single-instance
  // guard's callback runs.
  void second_launch(std::vector<std::string> argv, std::string cwd);
  // A page of the window calls a host command through the channel: admission by the permission
  // table (the command, the window's label, the page address), then the shell's commands or
  // the program's handler on a task. Unknown label: answered at once with the channel's text.
  FakePageCall page_call(std::string_view label, std::string command,
                         std::string arguments_json = "{}", FakeCaller caller = {});

  // --- Tasks ------------------------------------------------------------------------------------
  void set_task_mode(TaskMode mode) { task_mode_ = mode; }
  std::size_t pending_tasks() const { return tasks_.size(); }
  // Runs queued tasks, and the tasks they spawn, until none is left; answers how many ran.
  std::size_t run_tasks();

  // --- What the program asked of the facilities -----------------------------------------------
  std::optional<int> exit_code() const { return exit_code_; }
  const std::vector<std::string>& opened() const { return opened_; }  // opener, in order
  const std::vector<FakeNotification>& notifications() const { return notifications_; }
  // The tray as built; set_menu_item_checked changes its items' ticks.
  const std::optional<TraySpec>& tray() const { return tray_; }
  // The system's login entry for the program, as the program left it (or a test put it).
  bool login_entry() const { return login_entry_; }
  void set_login_entry(bool on) { login_entry_ = on; }
  std::size_t deep_link_handlers() const { return deep_link_handlers_.size(); }
  // What the real shell would print before ending the process: "Failed to setup app: ...".
  const std::optional<std::string>& fatal_message() const { return fatal_; }
  void set_default_window_icons(std::vector<RgbaImage> icons) { default_icons_ = std::move(icons); }

 private:
  friend class FakeAppBuilder;
  friend class FakeRunner;
  friend class FakeWindow;
  class EventScope;
  class FakeUi;

  void record(std::string subject, std::string operation, std::string arguments = {});
  Status injected_failure(std::string_view subject, std::string_view operation);
  Status window_operation(const std::string& label, std::string_view operation,
                          std::string arguments,
                          const std::function<void(FakeWindowState&)>& change);
  std::optional<CommandReply> run_shell_command(const PageCall& call, Window& window);
  void drain_if_immediate();
  void close_window(const std::string& label);
  NewWindowAnswer request_new_window(std::string_view label, const url::Url& target,
                                     const NewWindowFeatures& features);

  // Set by FakeAppBuilder::build.
  void start(const ShellConfig& config, PermissionTable permissions,
             std::vector<Facility> facilities, CommandHandler handler,
             UiThreadCommands ui_thread_commands, std::vector<std::string> command_line,
             WindowListener listener);

  StateRegistry state_;
  std::vector<std::string> calls_;
  struct Failure {
    std::string text;
    int remaining;
  };
  std::map<std::string, Failure, std::less<>> failures_;
  std::map<std::string, FakeWindowState, std::less<>> windows_;
  std::map<std::string, std::shared_ptr<const WebViewEnvironment>, std::less<>> environments_;
  std::vector<std::string> closed_;
  std::uint32_t scale_ = 1;

  TaskMode task_mode_ = TaskMode::Immediate;
  std::deque<std::function<void()>> tasks_;
  int event_depth_ = 0;
  bool draining_ = false;

  std::optional<int> exit_code_;
  std::vector<std::string> opened_;
  std::vector<FakeNotification> notifications_;
  std::optional<TraySpec> tray_;
  bool login_entry_ = false;
  std::vector<std::function<void(App&, std::string_view)>> deep_link_handlers_;
  std::vector<RgbaImage> default_icons_;
  std::optional<std::string> fatal_;

  ShellConfig config_;
  std::vector<Facility> facilities_;
  std::vector<std::string> command_line_;
  WindowListener listener_;
  std::unique_ptr<FakeUi> ui_;
  std::unique_ptr<CommandChannel> channel_;
};

// The fake's AppBuilder. It owns the FakeApp from the start, so a test can reach it (app())
// before and after the program has built and run it.
class FakeAppBuilder final : public AppBuilder {
 public:
  FakeAppBuilder();
  ~FakeAppBuilder() override;

  // --- AppBuilder
  // ---------------------------------------------------------------------------------
  void install(Facility facility) override;
  StateRegistry& state() override;
  void set_command_handler(CommandHandler handler) override;
  void set_ui_thread_commands(UiThreadCommands commands) override;
  void set_setup(SetupHook hook) override;
  void set_window_listener(WindowListener listener) override;
  // Fails with the text given to fail_build. With another instance running, the command line
  // is forwarded (forwarded()) and the runner ends at once with status 0, running nothing, as
  // the real process would end inside build.
  Result<std::unique_ptr<Runner>> build(const ShellConfig& config,
                                        PermissionTable permissions) override;

  // --- For the test
  // -------------------------------------------------------------------------------
  FakeApp& app() { return *app_; }
  // The process's command line (program path first): the deep-link component reads the launch
  // URLs from it, and a second launch forwards it. Default: {"pravela-desktop"}.
  void set_command_line(std::vector<std::string> argv, std::string cwd = "/");
  void set_other_instance_running(bool running) { other_instance_ = running; }
  void fail_build(std::string text) { build_failure_ = std::move(text); }

  const std::vector<Facility>& facilities() const { return facilities_; }
  const CommandHandler& command_handler() const { return handler_; }
  const UiThreadCommands& ui_thread_commands() const { return ui_thread_commands_; }
  const SetupHook& setup() const { return setup_; }
  const WindowListener& window_listener() const { return listener_; }
  // Set by a successful build.
  const std::optional<ShellConfig>& config() const { return config_; }
  const std::optional<PermissionTable>& permissions() const { return permissions_; }
  const std::optional<ForwardedLaunch>& forwarded() const { return forwarded_; }

 private:
  std::shared_ptr<FakeApp> app_;
  std::vector<Facility> facilities_;
  CommandHandler handler_;
  UiThreadCommands ui_thread_commands_;
  SetupHook setup_;
  WindowListener listener_;
  std::vector<std::string> argv_{"pravela-desktop"};
  std::string cwd_ = "/";
  bool other_instance_ = false;
  std::optional<std::string> build_failure_;
  std::optional<ShellConfig> config_;
  std::optional<PermissionTable> permissions_;
  std::optional<ForwardedLaunch> forwarded_;
};

// The runner the fake's build answers. run() runs the setup hook (once) and the tasks it
// started, then returns instead of waiting for events: the exit code if the program asked for
// exit by then, FakeApp::kStillRunning otherwise; 1 when setup failed (FakeApp::fatal_message()
// says why, as the real shell prints it), 0 for a second launch that ended in build.
class FakeRunner final : public Runner {
 public:
  App& app() override { return *app_; }
  int run() override;

 private:
  friend class FakeAppBuilder;
  FakeRunner(std::shared_ptr<FakeApp> app, SetupHook setup, bool ended_in_build);
  std::shared_ptr<FakeApp> app_;
  SetupHook setup_;
  bool ended_in_build_;
  bool ran_ = false;
};

}  // namespace pravela::shell::fake
