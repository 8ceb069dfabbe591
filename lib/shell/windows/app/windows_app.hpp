// The running application on Windows: the App every callback receives, the start-up that the
// builder drives, and the message loop with its wind-down.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "app/shell_options.hpp"
#include "app/single_instance.hpp"
#include "app/ui_thread.hpp"
#include "common/context.hpp"
#include "common/icons.hpp"
#include "common/window_icons.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/plumbing/app_assembly.hpp"
#include "pravela/shell/plumbing/app_lifecycle.hpp"
#include "pravela/shell/plumbing/deep_links.hpp"
#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell::windows {

class NetworkWatch;
class NotificationArea;
class Notifier;
class TrayIcon;
class WebEnvironment;
class WindowPlacement;
class WindowTable;
class ZoomMemory;

class WindowsApp final : public App {
 public:
  // Main thread, before the loop. Initializes the facilities in installation order; a second
  // launch of a running application hands its command line over and ends the process here, with
  // status 0. The application lives until the process ends (detached workers may hold it).
  static Result<WindowsApp*> start(AppAssembly assembly, const ShellConfig& config,
                                   PermissionTable permissions, ShellOptions options);

  // Main thread: runs the setup hook once the loop runs, then the loop until exit; winds down
  // and answers the exit code.
  int run();

  std::shared_ptr<Window> find_window(std::string_view label) override;
  Result<std::shared_ptr<Window>> build_window(WindowSpec spec) override;
  StateRegistry& state() override { return state_; }
  void spawn(std::function<void()> task) override;
  void exit(int code) override;
  Status open_with_default_handler(std::string_view url) override;
  Status show_notification(std::string_view title, std::string_view body) override;
  Result<std::vector<url::Url>> launch_urls() override;
  void on_deep_link(std::function<void(App&, std::string_view)> handler) override;
  Result<MenuItem> create_menu_item(std::string id, std::string text, MenuItemState state) override;
  Result<Menu> create_menu(std::vector<MenuItem> items) override;
  Status build_tray(TraySpec spec) override;
  Status show_site_settings() override;
  Status set_menu_item_checked(std::string_view id, bool checked) override;
  Result<bool> starts_at_login() override;
  Status set_starts_at_login(bool on) override;
  bool started_at_login() override;
  std::vector<RgbaImage> default_window_icons() override { return icons_; }
  Result<RgbaImage> decode_png(std::span<const unsigned char> png) override;

  ~WindowsApp() override;

 private:
  WindowsApp(AppAssembly assembly, const ShellConfig& config, PermissionTable permissions,
             ShellOptions options);
  Status initialize_process();
  Status initialize_facilities();
  Status initialize_icon();
  Status initialize_windows();
  void receive(ForwardedLaunch launch);
  void wind_down();
  NotificationArea& notification_area() const;

  AppAssembly assembly_;
  ShellConfig config_;
  ShellOptions options_;
  StateRegistry state_;
  SecondLaunchCallback on_second_launch_;

  std::unique_ptr<WindowsUiThread> ui_;
  std::unique_ptr<SingleInstance> instance_;
  std::optional<DeepLinks> deep_links_;
  std::unique_ptr<WindowPlacement> placement_;
  bool opener_installed_ = false;
  bool notifications_installed_ = false;
  std::unique_ptr<Notifier> notifier_;
  std::vector<RgbaImage> icons_;
  std::unique_ptr<WindowIcons> window_icons_;

  std::unique_ptr<TaskRuntime> tasks_;
  std::unique_ptr<ZoomMemory> zoom_;
  ShellContext context_;
  std::unique_ptr<WebEnvironment> web_;
  std::unique_ptr<WindowTable> windows_;
  std::unique_ptr<NetworkWatch> network_;  // UI thread; gone before the windows
  std::unique_ptr<TrayIcon> tray_;         // UI thread

  bool com_ready_ = false;
  bool wound_down_ = false;  // UI thread
  AppLifecycle lifecycle_;
};

}  // namespace pravela::shell::windows
