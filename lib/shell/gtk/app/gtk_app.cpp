#include "app/gtk_app.hpp"
#include "app/open_dialogs.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>

#include "common/images.hpp"
#include "desktop/login_entry.hpp"
#include "desktop/opener.hpp"
#include "desktop/tray_menu.hpp"
#include "pravela/shell/rules/desktop/start_at_login.hpp"
#include "pravela/shell/rules/desktop/tray_menu.hpp"
#include "web/overlay_icon.hpp"
#include "web/site_settings_window.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::gtk {

GtkApp::GtkApp(AppAssembly assembly, const ShellConfig& config, PermissionTable permissions)
    : assembly_(std::move(assembly)), config_(config), state_(std::move(assembly_.state)) {
  context_.app = this;
  context_.permissions = std::move(permissions);
  context_.command_handler = assembly_.command_handler;
  context_.ui_thread_commands = assembly_.ui_thread_commands;
  context_.window_listener = assembly_.window_listener;
  context_.identifier = config_.identifier;
}

GtkApp::~GtkApp() {
  // Only a start-up that failed destroys the application; nothing runs yet.
  windows_.reset();
  tasks_.reset();
}

Result<GtkApp*> GtkApp::start(AppAssembly assembly, const ShellConfig& config,
                              PermissionTable permissions) {
  std::unique_ptr<GtkApp> app(new GtkApp(std::move(assembly), config, std::move(permissions)));
  if (Status done = app->initialize_facilities(); !done) return failure_of(done);
  if (Status done = app->initialize_display(); !done) return failure_of(done);
  if (Status done = app->initialize_windows(); !done) return failure_of(done);
  return app.release();
}

Status GtkApp::initialize_facilities() {
  if (Status distinct = check_facilities(assembly_.facilities); !distinct) return distinct;
  // X11 when there is an X display: Wayland has no window positions and no window icons, so
  // placement and the taskbar dot would be lost (XWayland keeps them).
  if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
    gdk_set_allowed_backends("x11");
  }
  // The window class then names the desktop entry (<identifier>.desktop), which is how taskbars
  // match windows to their launcher and icon.
  if (g_application_id_is_valid(config_.identifier.c_str()))
    g_set_prgname(config_.identifier.c_str());
  if (!config_.product_name.empty()) g_set_application_name(config_.product_name.c_str());
  instance_ = std::make_unique<SingleInstance>(config_.identifier);
  for (const Facility& facility : assembly_.facilities) {
    Status done = std::visit(
        Overloaded{[&](const SingleInstanceGuard& guard) -> Status {
                     on_second_launch_ = guard.on_second_launch;
                     Result<SingleInstance::Role> role = instance_->claim(assembly_.argv);
                     if (!role) return failure_of(role);
                     if (*role == SingleInstance::Role::Forwarded) {
                       std::fflush(nullptr);
                       std::exit(0);
                     }
                     return {};
                   },
                   [&](const DeepLinkComponent&) -> Status {
                     deep_links_.emplace(config_.deep_link_schemes, assembly_.argv);
                     return {};
                   },
                   [&](const WindowPlacementComponent& settings) -> Status {
                     placement_ = std::make_unique<WindowPlacement>(settings, config_.identifier);
                     return {};
                   },
                   [&](const OpenerFacility&) -> Status {
                     opener_installed_ = true;
                     return {};
                   },
                   [&](const NotificationFacility&) -> Status {
                     notifier_ =
                         std::make_unique<Notifier>(config_.product_name, config_.identifier,
                                                    [this] { return instance_->bus(); });
                     return {};
                   }},
        facility);
    if (!done) return done;
  }
  // Without the guard the application still needs its object, but claims nothing.
  if (instance_->application() == nullptr) {
    if (Status started = instance_->start_alone(); !started) return started;
  }
  return {};
}

Status GtkApp::initialize_display() {
  if (!display_opened(instance_->application())) {
    const char* display = std::getenv("DISPLAY");
    return fail(std::string("cannot open display ") +
                (display != nullptr && *display != '\0' ? display : "(none)"));
  }
  // Both halves of WM_CLASS name the identifier, so the desktop entry's StartupWMClass matches
  // whichever half a taskbar compares. GTK's start-up capitalizes the class half, so this comes
  // after it.
  if (g_application_id_is_valid(config_.identifier.c_str()))
    gdk_set_program_class(config_.identifier.c_str());
  for (std::span<const unsigned char> png : config_.window_icon_pngs) {
    Result<RgbaImage> icon = gtk::decode_png(png);
    if (!icon) return fail("the application icon cannot be read: " + icon.error().text);
    icons_.push_back(std::move(*icon));
  }
  apply_default_window_icons(icons_);
  return {};
}

Status GtkApp::initialize_windows() {
  ui_ = std::make_unique<GlibUiThread>();
  tasks_ = std::make_unique<TaskRuntime>();
  context_.default_icons = icons_;
  context_.ui = ui_.get();
  context_.spawn = [this](std::function<void()> task) { spawn(std::move(task)); };
  context_.application = instance_->application();
  zoom_ = std::make_unique<ZoomMemory>(config_.identifier);
  context_.zoom = zoom_.get();
  windows_ = std::make_unique<WindowTable>(context_);
  if (placement_) placement_->attach(context_, *windows_);
  if (Status ready = windows_->init(); !ready) return ready;
  instance_->set_receiver([this](ForwardedLaunch launch) { receive(std::move(launch)); });
  // The same exit as the tray's quit item: code 0, placement written during the wind-down.
  instance_->set_quit_handler([this] { exit(0); });
  instance_->set_site_settings_handler([this] { show_site_settings_window(config_.identifier); });
  loop_.reset(g_main_loop_new(nullptr, FALSE));
  return {};
}

int GtkApp::run() {
  struct SignalExit {
    GtkApp* app;
    int signal_number;
  };
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    // Log-off and shutdown take the normal exit path, so the placement is still written; the
    // code tells which signal ended the program, as the shell's convention has it.
    signal_sources_.push_back(g_unix_signal_add_full(
        G_PRIORITY_DEFAULT, signal_number,
        [](gpointer data) noexcept -> gboolean {
          auto* request = static_cast<SignalExit*>(data);
          request->app->exit(128 + request->signal_number);
          return G_SOURCE_CONTINUE;
        },
        new SignalExit{this, signal_number},
        [](gpointer data) noexcept { delete static_cast<SignalExit*>(data); }));
  }
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) noexcept -> gboolean {
        auto* app = static_cast<GtkApp*>(data);
        app->lifecycle_.run_setup(*app, app->assembly_.setup);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_main_loop_run(loop_.get());
  wind_down();
  return lifecycle_.exit_code();
}

void GtkApp::receive(ForwardedLaunch launch) {
  lifecycle_.deliver([this, launch = std::move(launch)] {
    if (!launch.startup_id.empty()) windows_->set_startup_id(launch.startup_id);
    announce_launch(*this, deep_links_ ? &*deep_links_ : nullptr, on_second_launch_, launch.argv,
                    launch.cwd);
  });
}

void GtkApp::wind_down() {
  for (guint source : signal_sources_) g_source_remove(source);
  signal_sources_.clear();
  if (placement_ && !lifecycle_.setup_failed()) {
    // The exit goes on without it; the user only loses the window's place, and is told why.
    if (Status saved = placement_->write(); !saved) {
      std::cerr << "Failed to save the window placement: " << saved.error().text << std::endl;
    }
  }
  if (!lifecycle_.setup_failed()) zoom_->flush();
  instance_->release();
  tray_.reset();
  windows_->close_all();
  // Workers still waiting for the UI thread are answered now; none is waited for.
  ui_->close();
  tasks_->shutdown();
}

std::shared_ptr<Window> GtkApp::find_window(std::string_view label) {
  return windows_->find(label);
}

Result<std::shared_ptr<Window>> GtkApp::build_window(WindowSpec spec) {
  return windows_->build(std::move(spec));
}

void GtkApp::spawn(std::function<void()> task) {
  ignore(tasks_->spawn(std::move(task)));
}

void GtkApp::exit(int code) {
  if (!lifecycle_.request_exit(code)) return;  // the first request decides the code
  // Quitting from inside the loop is always right; posting covers a request made before the
  // loop runs, which a direct quit would miss.
  if (!ui_->post([loop = loop_.get()] {
        g_main_loop_quit(loop);
        close_open_dialogs();
      })) {
    g_main_loop_quit(loop_.get());
  }
}

Status GtkApp::open_with_default_handler(std::string_view url) {
  if (!opener_installed_) return fail("the opener facility is not installed");
  return gtk::open_with_default_handler(*ui_, url);
}

Status GtkApp::show_notification(std::string_view title, std::string_view body) {
  if (!notifier_) return fail("the notification facility is not installed");
  return notifier_->show(*ui_, title, body);
}

Result<std::vector<url::Url>> GtkApp::launch_urls() {
  if (!deep_links_) return fail("the deep-link component is not installed");
  return deep_links_->launch_urls();
}

void GtkApp::on_deep_link(std::function<void(App&, std::string_view)> handler) {
  if (deep_links_) deep_links_->subscribe(std::move(handler));
}

Result<MenuItem> GtkApp::create_menu_item(std::string id, std::string text, MenuItemState state) {
  return menu_item(std::move(id), std::move(text), state);
}

Result<Menu> GtkApp::create_menu(std::vector<MenuItem> items) {
  return menu_of(std::move(items));
}

Status GtkApp::build_tray(TraySpec spec) {
  return run_on_ui(*ui_, [&]() -> Status {
    if (lifecycle_.exit_requested()) return fail(std::string(kUiThreadGoneText));
    if (tray_) return fail("the tray icon is already built");
    Result<GDBusConnection*> bus = instance_->bus();
    if (!bus) return fail("the tray icon needs the session bus: " + bus.error().text);
    Result<std::unique_ptr<StatusNotifierItem>> item =
        StatusNotifierItem::build(*bus, std::move(spec), *this);
    if (!item) return failure_of(item);
    tray_ = std::move(*item);
    return {};
  });
}

Status GtkApp::show_site_settings() {
  return run_on_ui(*ui_, [&]() -> Status {
    if (lifecycle_.exit_requested()) return fail(std::string(kUiThreadGoneText));
    show_site_settings_window(config_.identifier);
    return {};
  });
}

Status GtkApp::set_menu_item_checked(std::string_view id, bool checked) {
  return run_on_ui(*ui_, [&]() -> Status {
    if (!tray_) return fail("there is no tray icon");
    return tray_->menu().set_checked(id, checked);
  });
}

Result<bool> GtkApp::starts_at_login() {
  return LoginEntry(config_.identifier, config_.product_name).enabled();
}

Status GtkApp::set_starts_at_login(bool on) {
  return LoginEntry(config_.identifier, config_.product_name).set_enabled(on);
}

bool GtkApp::started_at_login() {
  return shell::started_at_login(assembly_.argv);
}

Result<RgbaImage> GtkApp::decode_png(std::span<const unsigned char> png) {
  return gtk::decode_png(png);
}

}  // namespace pravela::shell::gtk
