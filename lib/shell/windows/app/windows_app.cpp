/*
 * Brings the application up in four steps, runs the message loop and takes everything down again
 * in a fixed order. start() builds the object and fills context_, the set of pointers and
 * callbacks that the window table works with; run() posts the setup hook and enters the loop. The
 * App methods mostly forward to the part that does the work, and answer a failure when its
 * facility was not installed. Tray and site settings calls go through run_on_ui, because their
 * state belongs to the UI thread. exit() only ends the loop; wind_down() does the clearing.
 */
#include "app/windows_app.hpp"

#include <objbase.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>

#include "common/dpi.hpp"
#include "common/wide.hpp"
#include "common/window_icons.hpp"
#include "desktop/known_folders.hpp"
#include "desktop/network_watch.hpp"
#include "desktop/notifier.hpp"
#include "desktop/opener.hpp"
#include "desktop/run_value.hpp"
#include "desktop/taskbar_overlay.hpp"
#include "desktop/tray_icon.hpp"
#include "desktop/window_placement.hpp"
#include "pravela/shell/rules/desktop/start_at_login.hpp"
#include "pravela/shell/rules/desktop/tray_menu.hpp"
#include "pravela/shell/rules/page/zoom.hpp"
#include "pravela/shell/rules/window/icon_choice.hpp"
#include "pravela/shell/rules/window/placement.hpp"
#include "web/outage_glue.hpp"
#include "web/site_settings_window.hpp"
#include "web/web_environment.hpp"
#include "web/window_table.hpp"
#include "web/zoom_memory.hpp"

namespace pravela::shell::windows {
namespace {

// The executable's main icon (one of its resources): the application icon of every window.
constexpr int kMainIconResource = 32512;

// A file of the program's own in the user's configuration folder; empty when there is none.
std::wstring own_file_path(const std::string& identifier, std::string_view file_name) {
  // The result has the form folder\identifier\file. Callers must expect the empty string, which
  // means there is nowhere to store the file.
  Result<std::wstring> folder = user_config_folder();
  if (!folder) return {};
  return *folder + L"\\" + to_wide(identifier) + L"\\" + to_wide(std::string(file_name));
}

}  // namespace

// state_ is moved out of assembly_, so assembly_ must stay declared before it. The handlers are
// copied into context_; the facilities, argv and setup hook stay in assembly_ for the later steps.
WindowsApp::WindowsApp(AppAssembly assembly, const ShellConfig& config, PermissionTable permissions,
                       ShellOptions options)
    : assembly_(std::move(assembly)),
      config_(config),
      options_(options),
      state_(std::move(assembly_.state)) {
  context_.app = this;
  context_.identifier = config_.identifier;
  context_.permissions = std::move(permissions);
  context_.command_handler = assembly_.command_handler;
  context_.ui_thread_commands = assembly_.ui_thread_commands;
  context_.window_listener = assembly_.window_listener;
  context_.overlay =
      options_.taskbar_overlay != nullptr ? options_.taskbar_overlay : &system_taskbar_overlay();
}

WindowsApp::~WindowsApp() {
  // Only a start-up that failed destroys the application; nothing runs yet.
  network_.reset();
  windows_.reset();
  tasks_.reset();
  notifier_.reset();
  instance_.reset();
  ui_.reset();
  // Balances CoInitializeEx, and only when that succeeded.
  if (com_ready_) CoUninitialize();
}

Result<WindowsApp*> WindowsApp::start(AppAssembly assembly, const ShellConfig& config,
                                      PermissionTable permissions, ShellOptions options) {
  std::unique_ptr<WindowsApp> app(
      new WindowsApp(std::move(assembly), config, std::move(permissions), options));
  // The order matters: the first step makes the UI thread, the second records which facilities are
  // installed, the third needs that to make the notifier, and the fourth connects placement and
  // single instance to the windows.
  for (Status (WindowsApp::*step)() :
       {&WindowsApp::initialize_process, &WindowsApp::initialize_facilities,
        &WindowsApp::initialize_icon, &WindowsApp::initialize_windows}) {
    // Returning here destroys the half-built application through the unique_ptr.
    if (Status done = ((*app).*step)(); !done) return failure_of(done);
  }
  // From here on nobody deletes the object, so pointers held by detached workers stay valid until
  // the process ends.
  return app.release();
}

Status WindowsApp::initialize_process() {
  // Libraries the program loads by name come from its own folder and System32 only, never from
  // the working folder or PATH, where anyone could put a copy.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  // Logical sizes become physical ones per monitor; the manifest says nothing about DPI.
  make_process_dpi_aware();
  // The UI thread becomes a single-threaded apartment. This fails if the thread already joined a
  // multithreaded one.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(com)) return fail("COM cannot start on the UI thread: " + hresult_text(com));
  // Also set when COM was already running on this thread (S_FALSE), since that success needs its
  // CoUninitialize too.
  com_ready_ = true;
  // Notifications and the taskbar attribute the program by this identity (the installer's
  // shortcut carries the same).
  if (!config_.identifier.empty()) {
    std::wstring identity = to_wide(config_.identifier);
    SetCurrentProcessExplicitAppUserModelID(identity.c_str());
  }
  ui_ = std::make_unique<WindowsUiThread>();
  // The constructor cannot report a failure, so a null window stands for one.
  if (ui_->window() == nullptr) return fail(last_error_text("the UI thread's window"));
  context_.ui = ui_.get();
  return {};
}

Status WindowsApp::initialize_facilities() {
  // The list is checked as a whole before any facility takes effect.
  if (Status distinct = check_facilities(assembly_.facilities); !distinct) return distinct;
  for (const Facility& facility : assembly_.facilities) {
    Status done = std::visit(
        Overloaded{[&](const SingleInstanceGuard& guard) -> Status {
                     on_second_launch_ = guard.on_second_launch;
                     instance_ = std::make_unique<SingleInstance>(config_.identifier);
                     // Facilities listed before the guard are already set up at this point, those
                     // after it are not. Primary and Separate both go on with the start; a
                     // Separate process holds neither mutex nor window, so its later release() has
                     // nothing to do.
                     Result<SingleInstance::Role> role = instance_->claim(assembly_.argv);
                     if (!role) return failure_of(role);
                     if (*role == SingleInstance::Role::Forwarded) {
                       std::fflush(nullptr);
                       // std::exit does not unwind the stack, so the half-built application is not
                       // destroyed; claim() has already closed its mutex handle.
                       std::exit(0);
                     }
                     return {};
                   },
                   [&](const DeepLinkComponent&) -> Status {
                     deep_links_.emplace(config_.deep_link_schemes, assembly_.argv);
                     return {};
                   },
                   [&](const WindowPlacementComponent& settings) -> Status {
                     // Only created here: it is attached once the window table exists.
                     placement_ = std::make_unique<WindowPlacement>(
                         settings,
                         own_file_path(config_.identifier, placement_file_name(settings)));
                     return {};
                   },
                   [&](const OpenerFacility&) -> Status {
                     opener_installed_ = true;
                     return {};
                   },
                   [&](const NotificationFacility&) -> Status {
                     // Made with the application icon, which is read next.
                     notifications_installed_ = true;
                     return {};
                   }},
        facility);
    if (!done) return done;
  }
  return {};
}

NotificationArea& WindowsApp::notification_area() const {
  return options_.notification_area != nullptr ? *options_.notification_area
                                               : system_notification_area();
}

Status WindowsApp::initialize_icon() {
  // One unreadable image stops the start-up, even if others could be read.
  for (std::span<const unsigned char> png : config_.window_icon_pngs) {
    Result<RgbaImage> image = windows::decode_png(png);
    if (!image) return fail("the application icon cannot be read: " + image.error().text);
    icons_.push_back(std::move(*image));
  }
  HINSTANCE module = GetModuleHandleW(nullptr);
  const int big_side = system_metric_at(SM_CXICON, dpi_of(nullptr));
  if (icons_.empty()) {
    // Without images, the executable's own icon stands for them at the big size.
    IconHandle resource(static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(kMainIconResource),
                                                      IMAGE_ICON, big_side, big_side, 0)));
    // A program without the icon resource still starts; icons_ then stays empty.
    if (resource) {
      if (std::optional<RgbaImage> image = image_from_icon(resource.get())) {
        icons_.push_back(std::move(*image));
      }
    }
  }
  // The windows take the executable's icon at each DPI's sizes, the one the taskbar and
  // Explorer show for the program.
  window_icons_ = std::make_unique<WindowIcons>(module, kMainIconResource, icons_);
  context_.window_icons = window_icons_.get();
  // The tray is built later, if at all, so the callback reads tray_ at each call instead of
  // keeping today's null.
  if (notifications_installed_) {
    // A balloon shows its icon at the big size.
    notifier_ = std::make_unique<Notifier>(
        notification_area(), [this] { return tray_ ? tray_->window() : nullptr; },
        icon_for_side(icons_, static_cast<std::uint32_t>(big_side)));
  }
  return {};
}

Status WindowsApp::initialize_windows() {
  // A missing data folder and a failed web environment are treated alike: with web_view_required
  // the start fails, without it web_ stays null and the window table is made with no environment.
  Result<std::wstring> data = user_local_data_folder();
  if (data) {
    Result<std::unique_ptr<WebEnvironment>> web =
        WebEnvironment::create(*data + L"\\" + to_wide(config_.identifier) + L"\\WebView2");
    if (web) {
      web_ = std::move(*web);
    } else if (options_.web_view_required) {
      return failure_of(web);
    }
  } else if (options_.web_view_required) {
    return failure_of(data);
  }
  tasks_ = std::make_unique<TaskRuntime>();
  context_.spawn = [this](std::function<void()> task) { spawn(std::move(task)); };
  context_.on_session_end = [this] { wind_down(); };
  // Without a configuration folder there is no zoom memory, and context_.zoom is not set.
  if (std::wstring zoom_file = own_file_path(config_.identifier, kZoomFileName);
      !zoom_file.empty()) {
    zoom_ = std::make_unique<ZoomMemory>(zoom_file);
    context_.zoom = zoom_.get();
  }
  // Comes after the context has its callbacks, icons and zoom memory, and before placement and the
  // network watch, which both use the table.
  windows_ = std::make_unique<WindowTable>(context_, web_.get());
  if (placement_) placement_->attach(context_, *windows_);
  // The callback dereferences windows_, so the watch must be made after the table and go before
  // it.
  network_ = std::make_unique<NetworkWatch>(
      [this] { retry_every_outage(*windows_, RetryTrigger::NetworkBack); });
  if (instance_) {
    // Set before run() starts the loop, because the guard drops launches it delivers without a
    // receiver.
    instance_->set_receiver([this](ForwardedLaunch launch) { receive(std::move(launch)); });
  }
  return {};
}

int WindowsApp::run() {
  // Posted rather than called, so the setup hook runs inside the loop and can rely on messages
  // being handled.
  ignore(ui_->post([this] { lifecycle_.run_setup(*this, assembly_.setup); }));
  int code = run_message_loop();
  (void)code;  // the code is the one exit() was given; WM_QUIT carries none of ours
  // Does nothing when the end of the session has already wound the application down.
  wind_down();
  return lifecycle_.exit_code();
}

void WindowsApp::receive(ForwardedLaunch launch) {
  // The launch is moved into the closure, which therefore depends on nothing of the caller's.
  // Without the deep-link component a null pointer goes along.
  lifecycle_.deliver([this, launch = std::move(launch)] {
    announce_launch(*this, deep_links_ ? &*deep_links_ : nullptr, on_second_launch_, launch.argv,
                    launch.cwd);
  });
}

// Reached from run() and from the session-end callback. The flag is set before any work, so a call
// made during the wind-down returns at once.
void WindowsApp::wind_down() {
  if (wound_down_) return;
  wound_down_ = true;
  // Written while the windows still exist; after a failed setup hook nothing is written.
  if (placement_ && !lifecycle_.setup_failed()) {
    // The exit goes on without it; the user only loses the window's place, and is told why.
    if (Status saved = placement_->write(); !saved) {
      std::cerr << "Failed to save the window placement: " << saved.error().text << std::endl;
    }
  }
  // The claim goes before the slower clearing, the network watch before the windows it retries,
  // and the tray before the notifier, whose callback then sees null.
  if (instance_) instance_->release();
  network_.reset();
  tray_.reset();
  notifier_.reset();
  windows_->close_all();
  // Workers still waiting for the UI thread are answered now; none is waited for.
  ui_->close();
  // Comes after ui_->close(), so a worker that still posts gets false instead of waiting for a
  // loop that has ended. ui_ itself is kept, as such a worker may still reach it.
  tasks_->shutdown();
}

std::shared_ptr<Window> WindowsApp::find_window(std::string_view label) {
  return windows_->find(label);
}

Result<std::shared_ptr<Window>> WindowsApp::build_window(WindowSpec spec) {
  return windows_->build(std::move(spec));
}

void WindowsApp::spawn(std::function<void()> task) {
  ignore(tasks_->spawn(std::move(task)));
}

// The code is kept in lifecycle_, not in WM_QUIT: after exit(3) a later exit(0) returns at the
// first line, and run() answers 3.
void WindowsApp::exit(int code) {
  if (!lifecycle_.request_exit(code)) return;  // the first request decides the code
  // The loop ends on the UI thread; a request from a worker, or before the loop runs, gets there
  // as a job.
  if (!ui_->post([] { PostQuitMessage(0); })) PostQuitMessage(0);
}

Status WindowsApp::open_with_default_handler(std::string_view url) {
  if (!opener_installed_) return fail("the opener facility is not installed");
  // The namespace is needed, since the member of the same name would hide the free function.
  return windows::open_with_default_handler(*ui_, url);
}

Status WindowsApp::show_notification(std::string_view title, std::string_view body) {
  if (!notifier_) return fail("the notification facility is not installed");
  return notifier_->show(*ui_, title, body);
}

Result<std::vector<url::Url>> WindowsApp::launch_urls() {
  if (!deep_links_) return fail("the deep-link component is not installed");
  return deep_links_->launch_urls();
}

// Without the deep-link component the handler is dropped silently, as there is no status to
// return.
void WindowsApp::on_deep_link(std::function<void(App&, std::string_view)> handler) {
  if (deep_links_) deep_links_->subscribe(std::move(handler));
}

Result<MenuItem> WindowsApp::create_menu_item(std::string id, std::string text,
                                              MenuItemState state) {
  return menu_item(std::move(id), std::move(text), state);
}

Result<Menu> WindowsApp::create_menu(std::vector<MenuItem> items) {
  return menu_of(std::move(items));
}

Status WindowsApp::build_tray(TraySpec spec) {
  return run_on_ui(*ui_, [&]() -> Status {
    // Tested on the UI thread, where the wind-down also runs: a tray built after it would not be
    // removed by it.
    if (lifecycle_.exit_requested()) return fail(std::string(kUiThreadGoneText));
    if (tray_) return fail("the tray icon is already built");
    Result<std::unique_ptr<TrayIcon>> tray =
        TrayIcon::build(std::move(spec), *this, notification_area());
    if (!tray) return failure_of(tray);
    tray_ = std::move(*tray);
    return {};
  });
}

Status WindowsApp::show_site_settings() {
  return run_on_ui(*ui_, [&]() -> Status {
    if (lifecycle_.exit_requested()) return fail(std::string(kUiThreadGoneText));
    return show_site_settings_window(config_.identifier);
  });
}

Status WindowsApp::set_menu_item_checked(std::string_view id, bool checked) {
  return run_on_ui(*ui_, [&]() -> Status {
    // Covers both a tray not built yet and one already removed by the wind-down.
    if (!tray_) return fail("there is no tray icon");
    return tray_->set_checked(id, checked);
  });
}

// The setting is asked for anew at each call; the application keeps no copy that could go stale.
Result<bool> WindowsApp::starts_at_login() {
  return RunValue(config_.identifier).enabled();
}

Status WindowsApp::set_starts_at_login(bool on) {
  return RunValue(config_.identifier).set_enabled(on);
}

bool WindowsApp::started_at_login() {
  // Judged from this process's own arguments, not from the current login setting.
  return shell::started_at_login(assembly_.argv);
}

Result<RgbaImage> WindowsApp::decode_png(std::span<const unsigned char> png) {
  return windows::decode_png(png);
}

}  // namespace pravela::shell::windows
