// A small program on the real GTK shell for the smoke tests: it installs every facility, reports
// what the shell tells it as one line per event on its output, and takes commands, one per line,
// on its input (read on a thread of its own, so commands arrive as from a worker).
//
// Environment: DRIVER_ID (identifier), DRIVER_ICON (PNG files of the application icon,
// colon-separated), DRIVER_SETUP_SLEEP_MS (the setup hook blocks the loop that long),
// DRIVER_SETUP_FAIL (the setup hook fails with this text, after building a window and the tray).
//
// Commands: exit CODE | notify TITLE<TAB>BODY | open URL | tray | window LABEL [URL] |
// geometry LABEL | maximize LABEL | move LABEL X Y
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "pravela/shell/gtk/gtk_shell.hpp"
#include "texts/product_texts.hpp"

using namespace pravela;
using namespace pravela::shell;

namespace {

// Lines come from both the loop's thread and the command thread. Without the lock, the text of one
// and the line end of another could mix.
std::mutex output_mutex;

// Flushes with every line, since output to a pipe is otherwise held back and a waiting test would
// not see the event.
void say(const std::string& line) {
  std::lock_guard lock(output_mutex);
  std::cout << line << std::endl;
}

// The fallback stands in only for an unset variable; one set to nothing comes back as an empty
// string.
std::string env(const char* name, std::string fallback = "") {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

// Whole milliseconds, rounded down: 1.9 ms gives 1. The steady clock keeps a change of the system
// time out of the measure.
long long since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

std::string outcome(const Status& status) {
  return status ? "ok" : "error " + status.error().text;
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later. The "?" covers a value outside the enumerators.
const char* kind_name(TrayEventKind kind) {
  switch (kind) {
    case TrayEventKind::Click:
      return "click";
    case TrayEventKind::DoubleClick:
      return "double-click";
    case TrayEventKind::Enter:
      return "enter";
    case TrayEventKind::Move:
      return "move";
    case TrayEventKind::Leave:
      return "leave";
  }
  return "?";
}

const char* button_name(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return "left";
    case MouseButton::Right:
      return "right";
    case MouseButton::Middle:
      return "middle";
  }
  return "?";
}

// Works from the inside out: items, then the menu holding them, then the tray that takes the menu.
// The first failure returns before the tray is requested. Both the tray command and the failing
// setup hook come through here.
Status build_tray(App& app) {
  Result<MenuItem> open =
      app.create_menu_item("open", "Abrir a Pravela", shell::MenuItemState::Enabled);
  Result<MenuItem> notify =
      app.create_menu_item("notify", "Notify_from_the UI thread", shell::MenuItemState::Enabled);
  Result<MenuItem> quit = app.create_menu_item("quit", "Sair", shell::MenuItemState::Enabled);
  if (!open || !notify || !quit) return fail("menu item");
  Result<Menu> menu = app.create_menu({*open, *notify, *quit});
  if (!menu) return failure_of(menu);
  TraySpec spec;
  spec.id = "pravela";
  spec.tooltip = "Pravela";
  spec.images = app.default_window_icons();
  spec.menu = *menu;
  spec.menu_on_left_click = false;
  // The ids are the ones given to create_menu_item above. Each choice is reported before it is
  // acted on, so the "quit" line is out before the exit is requested; "open" is only reported.
  spec.on_menu_event = [](App& owner, std::string_view id) {
    say("menu " + std::string(id));
    if (id == "quit") owner.exit(0);
    if (id == "notify") {
      // On the UI thread the request is only sent: this must come back at once.
      auto start = std::chrono::steady_clock::now();
      Status status = owner.show_notification("from the UI thread", "body <&>");
      // The time comes last here but first in notify-result. An error text may hold blanks, so a
      // reader has to take the number from the end of this line.
      say("notify-ui " + outcome(status) + " " + std::to_string(since(start)));
    }
  };
  // Button and state are printed for enter, move and leave too, so the line has the same fields in
  // the same order for every kind.
  spec.on_icon_event = [](App&, const TrayIconEvent& event) {
    say(std::string("icon ") + kind_name(event.kind) + " " + button_name(event.button) + " " +
        (event.state == ButtonState::Released ? "released" : "pressed") + " " +
        std::to_string(event.position.x) + " " + std::to_string(event.position.y));
  };
  return app.build_tray(std::move(spec));
}

// An address that does not parse fails before the shell is asked for anything. The window pointer
// is dropped on return; later commands find the window again by its label.
Status build_window(App& app, const std::string& label, const std::string& address) {
  std::optional<url::Url> target = url::parse(address);
  if (!target) return fail("bad address");
  WindowSpec spec;
  spec.label = label;
  spec.initial_url = *target;
  spec.title = "Driver " + label;
  spec.inner_size = LogicalSize{640, 480};
  spec.min_inner_size = LogicalSize{320, 240};
  Result<std::shared_ptr<Window>> window = app.build_window(std::move(spec));
  if (!window) return failure_of(window);
  return {};
}

// All three queries must succeed before anything is printed, so a geometry line is never partial.
// The position is the outer one and the size the inner one, so with decorations they do not
// describe the same rectangle.
void report_geometry(App& app, const std::string& label) {
  std::shared_ptr<Window> window = app.find_window(label);
  if (!window) {
    say("geometry error no window");
    return;
  }
  Result<PhysicalPosition> position = window->outer_position();
  Result<PhysicalSize> size = window->inner_size();
  Result<bool> maximized = window->is_maximized();
  if (!position || !size || !maximized) {
    say("geometry error query failed");
    return;
  }
  say("geometry " + std::to_string(position->x) + " " + std::to_string(position->y) + " " +
      std::to_string(size->width) + " " + std::to_string(size->height) + " " +
      (*maximized ? "maximized" : "normal"));
}

void run_command(App& app, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  std::string rest;
  // Skipping blanks first keeps the separator out of the argument, which would otherwise spoil a
  // label lookup. Later blanks and tabs stay. A leading tab is skipped as well, so notify needs a
  // title.
  std::getline(words >> std::ws, rest);
  if (command == "exit") {
    // atoi gives 0 for text without a number, so a bare "exit" asks for code 0.
    app.exit(std::atoi(rest.c_str()));
  } else if (command == "notify") {
    auto tab = rest.find('\t');
    auto start = std::chrono::steady_clock::now();
    // Without a tab the whole text is the title. The body needs its own test, because npos + 1
    // wraps to 0 and would repeat the title as the body.
    Status status = app.show_notification(rest.substr(0, tab),
                                          tab == std::string::npos ? "" : rest.substr(tab + 1));
    say("notify-result " + std::to_string(since(start)) + " " + outcome(status));
  } else if (command == "open") {
    say("open-result " + outcome(app.open_with_default_handler(rest)));
  } else if (command == "tray") {
    say("tray " + outcome(build_tray(app)));
  } else if (command == "window") {
    std::istringstream parts(rest);
    std::string label;
    // Stays in place when only a label is given: the extraction then fails before it touches the
    // string.
    std::string address = "about:blank";
    parts >> label >> address;
    say("window " + outcome(build_window(app, label, address)));
  } else if (command == "geometry") {
    report_geometry(app, rest);
  } else if (command == "maximize") {
    std::shared_ptr<Window> window = app.find_window(rest);
    say("maximize " + (window ? outcome(window->maximize()) : std::string("error no window")));
  } else if (command == "move") {
    std::istringstream parts(rest);
    std::string label;
    PhysicalPosition position;
    parts >> label >> position.x >> position.y;
    std::shared_ptr<Window> window = app.find_window(label);
    say("move " +
        (window ? outcome(window->set_position(position)) : std::string("error no window")));
  } else if (!command.empty()) {
    // A blank line gets no answer; any other unknown word does.
    say("unknown " + command);
  }
}

Status setup(App& app) {
  if (std::string sleep = env("DRIVER_SETUP_SLEEP_MS"); !sleep.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoll(sleep.c_str())));
  }
  Result<std::vector<url::Url>> launch = app.launch_urls();
  nlohmann::json urls = nlohmann::json::array();
  if (launch) {
    for (const url::Url& link : *launch) urls.push_back(link.href());
  }
  say("launch-urls " + urls.dump());
  // Subscribed before "ready" is printed, so a link sent in response to that line finds the
  // handler in place.
  app.on_deep_link(
      [](App&, std::string_view payload) { say("deep-link " + std::string(payload)); });
  // The results of the window and the tray are only reported; setup fails either way, without
  // printing "ready" or starting the command thread.
  if (std::string failure = env("DRIVER_SETUP_FAIL"); !failure.empty()) {
    say("window " + outcome(build_window(app, "main", "about:blank")));
    say("tray " + outcome(build_tray(app)));
    return fail(failure);
  }
  say("ready");
  // Detached because getline can block until the input closes, and a join would wait for that. End
  // of input ends only this thread, not the application.
  std::thread([&app] {
    std::string line;
    while (std::getline(std::cin, line)) run_command(app, line);
  }).detach();
  return {};
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<AppBuilder> builder = gtk::make_app_builder(argc, argv);
  builder->install(SingleInstanceGuard{
      [](App&, const std::vector<std::string>& arguments, const std::string& cwd) {
        // JSON keeps arguments with blanks apart; the folder comes last, as it may hold blanks
        // itself.
        say("second-launch " + nlohmann::json(arguments).dump() + " " + cwd);
      }});
  builder->install(DeepLinkComponent{});
  WindowPlacementComponent placement;
  placement.file_name = ".window-state.json";
  placement.remembered.visible = false;
  placement.tracks = [](std::string_view label) { return label == "main"; };
  builder->install(placement);
  builder->install(OpenerFacility{});
  builder->install(NotificationFacility{});
  builder->set_setup(setup);

  // Static, so the bytes outlast the config and the runner.
  static std::vector<std::vector<unsigned char>> icons;
  ShellConfig config;
  config.identifier = env("DRIVER_ID", "test.pravela.driver");
  config.product_name = "Driver";
  config.texts = &texts::product_texts();
  config.deep_link_schemes = {"pravela"};
  std::string icon_paths = env("DRIVER_ICON");
  // For "a.png:b.png" the first pass takes 0 to 5. The second starts at 6, finds no colon and ends
  // at the size, 11; start becomes 12 and the loop stops.
  for (std::size_t start = 0; start < icon_paths.size();) {
    std::size_t end = std::min(icon_paths.find(':', start), icon_paths.size());
    icons.push_back(read_file(icon_paths.substr(start, end - start)));
    start = end + 1;
  }
  // A separate pass, since push_back may move the elements while the list still grows.
  for (const std::vector<unsigned char>& icon : icons) config.window_icon_pngs.emplace_back(icon);
  Result<std::unique_ptr<Runner>> runner = builder->build(config, PermissionTable{});
  if (!runner) {
    say("build-error " + runner.error().text);
    return 2;
  }
  return (*runner)->run();
}
