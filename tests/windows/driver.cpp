// A small program on the real Windows shell for the smoke tests under Wine: it installs every
// facility, reports what the shell tells it as one line per event on its output, and takes
// commands, one per line, on its input (read on a thread of its own, so commands arrive as from a
// worker). The notification area and the taskbar are recording stand-ins that print what reached
// them (Wine shows neither), and windows have no web view (no runtime exists here).
//
// Environment: DRIVER_ID (identifier). Commands: exit CODE | window LABEL | geometry LABEL |
// move LABEL X Y | size LABEL W H | maximize LABEL | minimize-state LABEL | hide LABEL |
// show LABEL | tray | click | taskbar-restart | notify TITLE<TAB>BODY | overlay LABEL on|off | open
// URL | key LABEL F11|ESC (the key pressed in the window) | screen LABEL (its frame, and whether
// it covers its monitor)
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/shell_options.hpp"
#include "common/wide.hpp"
#include "desktop/notification_area.hpp"
#include "desktop/taskbar_overlay.hpp"
#include "texts/product_texts.hpp"

using namespace pravela;
using namespace pravela::shell;
using namespace pravela::shell::windows;

namespace {

std::mutex output_mutex;

void say(const std::string& line) {
  std::lock_guard lock(output_mutex);
  std::cout << line << std::endl;
}

std::string outcome(const Status& status) {
  return status ? "ok" : "error " + status.error().text;
}

class RecordingArea final : public NotificationArea {
 public:
  bool notify_icon(DWORD message, NOTIFYICONDATAW& data) override {
    static const char* kNames[] = {"add", "modify", "delete", "setfocus", "setversion"};
    std::string line = std::string("area ") + (message < 5 ? kNames[message] : "?") +
                       " id=" + std::to_string(data.uID);
    if (data.uFlags & NIF_TIP) line += " tip=" + to_utf8(data.szTip);
    if (data.uFlags & NIF_INFO) {
      line += " title=" + to_utf8(data.szInfoTitle) + " body=" + to_utf8(data.szInfo);
    }
    if (message == NIM_ADD && data.uID == 1) {
      tray_window = data.hWnd;
      callback = data.uCallbackMessage;
    }
    say(line);
    return true;
  }
  HWND tray_window = nullptr;
  UINT callback = 0;
};

class RecordingOverlay final : public TaskbarOverlay {
 public:
  Status set(HWND, const std::optional<RgbaImage>& overlay) override {
    say(overlay ? "overlay set " + std::to_string(overlay->width) + "x" +
                      std::to_string(overlay->height)
                : std::string("overlay cleared"));
    return {};
  }
};

RecordingArea area;
RecordingOverlay overlay;

Status build_tray(App& app) {
  Result<MenuItem> open = app.create_menu_item("open", "Abrir a Pravela", MenuItemState::Enabled);
  Result<MenuItem> quit = app.create_menu_item("quit", "Sair", MenuItemState::Enabled);
  if (!open || !quit) return fail("menu item");
  Result<Menu> menu = app.create_menu({*open, *quit});
  if (!menu) return failure_of(menu);
  TraySpec spec;
  spec.id = "pravela";
  spec.tooltip = "Pravela";
  spec.menu = *menu;
  spec.menu_on_left_click = false;
  spec.on_menu_event = [](App&, std::string_view id) { say("menu " + std::string(id)); };
  spec.on_icon_event = [](App&, const TrayIconEvent& event) {
    say(std::string("icon ") + (event.kind == TrayEventKind::Click ? "click" : "other") + " " +
        (event.button == MouseButton::Left ? "left" : "other") + " " +
        (event.state == ButtonState::Released ? "released" : "pressed"));
  };
  return app.build_tray(std::move(spec));
}

void report_geometry(App& app, const std::string& label) {
  std::shared_ptr<Window> window = app.find_window(label);
  if (!window) {
    say("geometry error no window");
    return;
  }
  Result<PhysicalPosition> position = window->outer_position();
  Result<PhysicalSize> size = window->inner_size();
  Result<bool> visible = window->is_visible();
  Result<bool> minimized = window->is_minimized();
  Result<bool> maximized = window->is_maximized();
  if (!position || !size || !visible || !minimized || !maximized) {
    say("geometry error query failed");
    return;
  }
  say("geometry " + std::to_string(position->x) + " " + std::to_string(position->y) + " " +
      std::to_string(size->width) + " " + std::to_string(size->height) + " " +
      (*visible ? "visible" : "hidden") + " " + (*minimized ? "minimized" : "normal") + " " +
      (*maximized ? "maximized" : "restored"));
}

// The top-level window of a label, found as the user's tools would: by class and title.
HWND window_of(const std::string& label) {
  std::wstring title = to_wide("Driver " + label);
  return FindWindowW(L"Pravela.Window", title.c_str());
}

void press_key(const std::string& label, const std::string& name) {
  HWND window = window_of(label);
  if (window == nullptr) {
    say("key error no window");
    return;
  }
  // Sent, not posted: the window has handled the key when the answer comes.
  SendMessageW(window, WM_KEYDOWN, name == "F11" ? VK_F11 : VK_ESCAPE, 1);
  say("key ok");
}

void report_screen(const std::string& label) {
  HWND window = window_of(label);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT rect{};
  if (window == nullptr || !GetWindowRect(window, &rect) ||
      !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    say("screen error no window");
    return;
  }
  bool framed = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  bool covers = EqualRect(&rect, &monitor.rcMonitor) != FALSE;
  say(std::string("screen ") + (framed ? "framed" : "frameless") + " " +
      (covers ? "covers-monitor" : "inside-monitor"));
}

Status on_window(App& app, const std::string& label, auto operation) {
  std::shared_ptr<Window> window = app.find_window(label);
  if (!window) return fail("no window");
  return operation(*window);
}

void run_command(App& app, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  std::string label;
  words >> command;
  if (command == "exit") {
    int code = 0;
    words >> code;
    app.exit(code);
  } else if (command == "window") {
    words >> label;
    WindowSpec spec;
    spec.label = label;
    spec.initial_url = *url::parse("about:blank");
    spec.title = "Driver " + label;
    spec.inner_size = LogicalSize{640, 480};
    spec.min_inner_size = LogicalSize{320, 240};
    Result<std::shared_ptr<Window>> built = app.build_window(std::move(spec));
    say("window " + (built ? std::string("ok") : "error " + built.error().text));
  } else if (command == "geometry") {
    words >> label;
    report_geometry(app, label);
  } else if (command == "move" || command == "size") {
    int a = 0;
    int b = 0;
    words >> label >> a >> b;
    say(command + " " + outcome(on_window(app, label, [&](Window& window) {
          return command == "move" ? window.set_position({a, b})
                                   : window.set_inner_size({static_cast<std::uint32_t>(a),
                                                            static_cast<std::uint32_t>(b)});
        })));
  } else if (command == "maximize" || command == "hide" || command == "show") {
    words >> label;
    say(command + " " + outcome(on_window(app, label, [&](Window& window) {
          if (command == "maximize") return window.maximize();
          return command == "hide" ? window.hide() : window.show();
        })));
  } else if (command == "overlay") {
    std::string state;
    words >> label >> state;
    std::optional<RgbaImage> dot;
    if (state == "on") dot = RgbaImage{std::vector<std::uint8_t>(16 * 16 * 4, 200), 16, 16};
    say("overlay-result " + outcome(on_window(app, label, [&](Window& window) {
          return window.set_overlay_icon(dot);
        })));
  } else if (command == "key") {
    std::string name;
    words >> label >> name;
    press_key(label, name);
  } else if (command == "screen") {
    words >> label;
    report_screen(label);
  } else if (command == "tray") {
    say("tray " + outcome(build_tray(app)));
  } else if (command == "click") {
    // What the notification area does for a left click on the icon (protocol version 4).
    PostMessageW(area.tray_window, area.callback, MAKEWPARAM(40, 50),
                 MAKELPARAM(WM_LBUTTONDOWN, 1));
    PostMessageW(area.tray_window, area.callback, MAKEWPARAM(40, 50), MAKELPARAM(WM_LBUTTONUP, 1));
  } else if (command == "taskbar-restart") {
    // What a restarted taskbar broadcasts to every top-level window.
    PostMessageW(area.tray_window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  } else if (command == "notify") {
    std::string rest;
    std::getline(words >> std::ws, rest);
    auto tab = rest.find('\t');
    say("notify-result " +
        outcome(app.show_notification(rest.substr(0, tab),
                                      tab == std::string::npos ? "" : rest.substr(tab + 1))));
  } else if (command == "open") {
    // The rest of the line: an address may hold spaces and quotes.
    std::string address;
    std::getline(words >> std::ws, address);
    say("open-result " + outcome(app.open_with_default_handler(address)));
  } else if (!command.empty()) {
    say("unknown " + command);
  }
}

Status setup(App& app) {
  Result<std::vector<url::Url>> launch = app.launch_urls();
  nlohmann::json urls = nlohmann::json::array();
  if (launch) {
    for (const url::Url& link : *launch) urls.push_back(link.href());
  }
  say("launch-urls " + urls.dump());
  app.on_deep_link(
      [](App&, std::string_view payload) { say("deep-link " + std::string(payload)); });
  std::thread([&app] {
    std::string line;
    while (std::getline(std::cin, line)) run_command(app, line);
  }).detach();
  say("ready");
  return {};
}

}  // namespace

int main() {
  ShellOptions options{
      .notification_area = &area, .taskbar_overlay = &overlay, .web_view_required = false};
  std::unique_ptr<AppBuilder> builder = make_app_builder(options);
  builder->install(
      SingleInstanceGuard{[](App&, const std::vector<std::string>& argv, const std::string& cwd) {
        say("second-launch " + nlohmann::json(argv).dump() + " " + cwd);
      }});
  builder->install(DeepLinkComponent{});
  builder->install(WindowPlacementComponent{
      ".window-state.json", {}, [](std::string_view label) { return label == "main"; }});
  builder->install(OpenerFacility{});
  builder->install(NotificationFacility{});
  builder->set_setup(setup);
  const char* id = std::getenv("DRIVER_ID");
  ShellConfig config{.identifier = id != nullptr ? id : "test.pravela.driver",
                     .product_name = "Pravela",
                     .deep_link_schemes = {"pravela"},
                     .window_icon_pngs = {},
                     .texts = &texts::product_texts()};
  Result<std::unique_ptr<Runner>> runner = builder->build(config, PermissionTable{});
  if (!runner) {
    std::cerr << "build failed: " << runner.error().text << std::endl;
    return 1;
  }
  return (*runner)->run();
}
