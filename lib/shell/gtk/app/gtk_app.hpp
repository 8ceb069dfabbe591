// The running application on GTK: the App every callback receives, the start-up that the
// builder drives, and the event loop with its wind-down.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "app/glib_ui_thread.hpp"
#include "app/single_instance.hpp"
#include "common/context.hpp"
#include "desktop/notifications.hpp"
#include "desktop/status_notifier.hpp"
#include "desktop/window_placement.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/plumbing/app_assembly.hpp"
#include "pravela/shell/plumbing/app_lifecycle.hpp"
#include "pravela/shell/plumbing/deep_links.hpp"
#include "pravela/shell/plumbing/tasks.hpp"
#include "web/zoom_memory.hpp"

namespace pravela::shell::gtk {

class WindowTable;

class GtkApp final : public App {
 public:
  // Main thread, before the loop. Initializes the facilities in installation order; a second
  // launch of a running application hands its command line over and ends the process here,
  // with status 0. The application lives until the process ends: it is never destroyed once
  // built, because detached workers may still hold it.
  static Result<GtkApp*> start(AppAssembly assembly, const ShellConfig& config,
                               PermissionTable permissions);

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

  ~GtkApp() override;

 private:
  GtkApp(AppAssembly assembly, const ShellConfig& config, PermissionTable permissions);
  Status initialize_facilities();
  Status initialize_display();
  Status initialize_windows();
  void receive(ForwardedLaunch launch);
  void wind_down();

  AppAssembly assembly_;
  ShellConfig config_;
  StateRegistry state_;
  SecondLaunchCallback on_second_launch_;

  std::unique_ptr<SingleInstance> instance_;
  std::optional<DeepLinks> deep_links_;
  std::unique_ptr<WindowPlacement> placement_;
  bool opener_installed_ = false;
  std::unique_ptr<Notifier> notifier_;
  std::vector<RgbaImage> icons_;

  std::unique_ptr<GlibUiThread> ui_;
  std::unique_ptr<TaskRuntime> tasks_;
  ShellContext context_;
  std::unique_ptr<ZoomMemory> zoom_;  // before the windows, which use it
  std::unique_ptr<WindowTable> windows_;
  std::unique_ptr<StatusNotifierItem> tray_;  // UI thread

  GMainLoopPtr loop_;
  std::vector<guint> signal_sources_;
  AppLifecycle lifecycle_;
};

}  // namespace pravela::shell::gtk
