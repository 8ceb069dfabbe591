/*
 * Keeps the application side of the in-memory shell: the call log, the injected failures, the task
 * queue, and the state behind the tray, menus, notifications, deep links and login entry. An
 * operation that can fail records itself first, then asks injected_failure, and only then touches
 * state, so a failed call shows in the log but changes nothing else. start() takes over what the
 * builder collected and creates the command channel, which page calls need. Tasks from spawn() and
 * from the channel share one queue, and in Immediate mode it is drained only when no event is in
 * progress.
 */
#include <algorithm>

#include "internal.hpp"
#include "pravela/shell/rules/desktop/deep_link.hpp"
#include "pravela/shell/rules/desktop/start_at_login.hpp"
#include "pravela/shell/rules/desktop/tray_menu.hpp"

namespace pravela::shell::fake {
namespace {

// Answers the first facility of type T, or null when there is none. The pointer leads into the
// vector, so it is good only while the vector stays unchanged.
template <class T>
const T* installed(const std::vector<Facility>& facilities) {
  for (const Facility& facility : facilities) {
    if (const T* found = std::get_if<T>(&facility)) return found;
  }
  return nullptr;
}

// The separator depends on the text so far, not on the position: {"a", "b"} gives "a, b", while a
// leading empty part adds nothing, so {"", "a"} gives "a".
std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += ", ";
    joined += part;
  }
  return joined;
}

}  // namespace

// Shared by the window handles and the shell's page commands, so both report a missing window with
// the same words.
std::string gone_text(std::string_view label) {
  return "window " + std::string(label) + " is gone";
}

FakeApp::FakeApp() = default;
FakeApp::~FakeApp() = default;

void FakeApp::record(std::string subject, std::string operation, std::string arguments) {
  calls_.push_back(std::move(subject) + "." + std::move(operation) + "(" + std::move(arguments) +
                   ")");
}

std::vector<std::string> FakeApp::calls_on(std::string_view subject) const {
  // The dot belongs to the prefix so that "main" does not pick up calls on "main2": from
  // "main.show()" and "main2.hide()", calls_on("main") answers only "show()".
  std::string prefix = std::string(subject) + ".";
  std::vector<std::string> found;
  for (const std::string& call : calls_) {
    if (call.starts_with(prefix)) found.push_back(call.substr(prefix.size()));
  }
  return found;
}

// A second call for the same key replaces both the text and the count. A negative count never runs
// out.
void FakeApp::fail(std::string operation, std::string text, int times) {
  failures_[std::move(operation)] = Failure{std::move(text), times};
}

void FakeApp::succeed(const std::string& operation) {
  auto found = failures_.find(operation);
  if (found != failures_.end()) failures_.erase(found);
}

// Looks for the exact key before the wildcard: for "main" and "show" it tries "main.show", then
// "*.show". For "app" the second key is empty and is skipped, so a "*." failure never reaches the
// application's operations. Only the entry that matched is used up.
Status FakeApp::injected_failure(std::string_view subject, std::string_view operation) {
  for (std::string key : {std::string(subject) + "." + std::string(operation),
                          subject == "app" ? std::string() : "*." + std::string(operation)}) {
    auto found = failures_.find(key);
    if (key.empty() || found == failures_.end()) continue;
    // The text is copied out first because the next line may erase the entry. With a count of 2,
    // the first hit lowers it to 1 and the second to 0, which removes the entry; the default of -1
    // is never lowered.
    std::string text = found->second.text;
    if (found->second.remaining > 0 && --found->second.remaining == 0) failures_.erase(found);
    return shell::fail(std::move(text));
  }
  return {};
}

void FakeApp::spawn(std::function<void()> task) {
  record("app", "spawn");
  tasks_.push_back(std::move(task));
  drain_if_immediate();
}

// A task spawned inside an event or by another task stays queued here. The end of the event, or
// the loop already running in run_tasks, picks it up, so tasks never nest inside each other.
void FakeApp::drain_if_immediate() {
  if (task_mode_ == TaskMode::Immediate && event_depth_ == 0 && !draining_) run_tasks();
}

std::size_t FakeApp::run_tasks() {
  if (draining_) return 0;  // a task asking to drain: the loop below already does
  draining_ = true;
  std::size_t ran = 0;
  while (!tasks_.empty()) {
    // The task leaves the queue before it runs, since running it may add to the queue. New tasks
    // go to the back and run in the same drain: one task that spawns two makes the answer 3.
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
    ++ran;
  }
  draining_ = false;
  return ran;
}

void FakeApp::exit(int code) {
  record("app", "exit", std::to_string(code));
  // The first code wins: exit(0) followed by exit(1) leaves 0, though both calls are logged.
  // Nothing stops here, and tasks still queued go on running.
  if (!exit_code_) exit_code_ = code;
}

Status FakeApp::open_with_default_handler(std::string_view url) {
  record("app", "open_with_default_handler", std::string(url));
  // A Status that carries an error tests as false, so this branch is the one taken when a failure
  // was injected. The same pattern guards the other operations.
  if (Status failed = injected_failure("app", "open_with_default_handler"); !failed) {
    return failed;
  }
  opened_.emplace_back(url);
  return {};
}

Status FakeApp::show_notification(std::string_view title, std::string_view body) {
  record("app", "show_notification", std::string(title) + ", " + std::string(body));
  if (Status failed = injected_failure("app", "show_notification"); !failed) return failed;
  notifications_.push_back(FakeNotification{std::string(title), std::string(body)});
  return {};
}

Result<std::vector<url::Url>> FakeApp::launch_urls() {
  record("app", "launch_urls");
  if (Status failed = injected_failure("app", "launch_urls"); !failed) {
    return failure_of(failed);
  }
  // A missing component is an error, while a command line without a deep link gives an empty list.
  // At most one address is found, and it comes from the command line given to start().
  if (!installed<DeepLinkComponent>(facilities_)) {
    return shell::fail("the deep-link component is not installed");
  }
  std::vector<url::Url> urls;
  if (auto link = recognise_deep_link(command_line_, config_.deep_link_schemes)) {
    urls.push_back(std::move(*link));
  }
  return urls;
}

void FakeApp::on_deep_link(std::function<void(App& app, std::string_view payload_json)> handler) {
  record("app", "on_deep_link");
  deep_link_handlers_.push_back(std::move(handler));
}

Result<MenuItem> FakeApp::create_menu_item(std::string id, std::string text, MenuItemState state) {
  record("app", "create_menu_item",
         id + ", " + text + ", " + (state == MenuItemState::Enabled ? "enabled" : "disabled"));
  if (Status failed = injected_failure("app", "create_menu_item"); !failed) {
    return failure_of(failed);
  }
  return menu_item(std::move(id), std::move(text), state);
}

Result<Menu> FakeApp::create_menu(std::vector<MenuItem> items) {
  // The ids are gathered for the log before the items are moved into the menu.
  std::vector<std::string> ids;
  for (const MenuItem& item : items) ids.push_back(item.id);
  record("app", "create_menu", join(ids));
  if (Status failed = injected_failure("app", "create_menu"); !failed) {
    return failure_of(failed);
  }
  return menu_of(std::move(items));
}

Status FakeApp::build_tray(TraySpec spec) {
  record("app", "build_tray", spec.id);
  if (Status failed = injected_failure("app", "build_tray"); !failed) return failed;
  // There is one tray at most, and a refused second build leaves the first in place. An injected
  // failure returns before this, so the program can try again.
  if (tray_) return shell::fail("a tray icon is already built");
  tray_ = std::move(spec);
  return {};
}

Status FakeApp::show_site_settings() {
  record("app", "show_site_settings");
  return injected_failure("app", "show_site_settings");
}

Status FakeApp::set_menu_item_checked(std::string_view id, bool checked) {
  record("app", "set_menu_item_checked", std::string(id) + ", " + (checked ? "true" : "false"));
  if (Status failed = injected_failure("app", "set_menu_item_checked"); !failed) return failed;
  if (!tray_) return shell::fail("there is no tray icon");
  for (MenuItem& item : tray_->menu.items) {
    if (item.id != id) continue;
    // This tests whether the item has a tick state at all, not whether it is ticked: an unticked
    // check item passes, a plain item is refused.
    if (!item.checked) return shell::fail("menu item \"" + item.id + "\" is not a check item");
    item.checked = checked;
    return {};
  }
  return shell::fail("no menu item \"" + std::string(id) + "\"");
}

Result<bool> FakeApp::starts_at_login() {
  record("app", "starts_at_login");
  if (Status failed = injected_failure("app", "starts_at_login"); !failed) {
    return failure_of(failed);
  }
  return login_entry_;
}

Status FakeApp::set_starts_at_login(bool on) {
  record("app", "set_starts_at_login", on ? "true" : "false");
  if (Status failed = injected_failure("app", "set_starts_at_login"); !failed) return failed;
  login_entry_ = on;
  return {};
}

bool FakeApp::started_at_login() {
  // The answer depends on how this process was launched, not on login_entry_, so changing the
  // entry does not alter it.
  return shell::started_at_login(command_line_);
}

std::vector<RgbaImage> FakeApp::default_window_icons() {
  record("app", "default_window_icons");
  return default_icons_;
}

Result<RgbaImage> FakeApp::decode_png(std::span<const unsigned char> png) {
  record("app", "decode_png", std::to_string(png.size()) + " bytes");
  if (Status failed = injected_failure("app", "decode_png"); !failed) {
    return failure_of(failed);
  }
  return decode_png_rgba(png);
}

void FakeApp::start(const ShellConfig& config, PermissionTable permissions,
                    std::vector<Facility> facilities, CommandHandler handler,
                    UiThreadCommands ui_thread_commands, std::vector<std::string> command_line,
                    WindowListener listener) {
  config_ = config;
  facilities_ = std::move(facilities);
  command_line_ = std::move(command_line);
  listener_ = std::move(listener);
  // The UI object must exist before the channel, which is built with a reference to it. The
  // channel's callbacks capture this app, so the app must stay at its address while the channel
  // lives.
  ui_ = std::make_unique<FakeUi>(*this);
  channel_ = std::make_unique<CommandChannel>(
      *this, *ui_, std::move(permissions), std::move(handler),
      [this](const PageCall& call, Window& window) { return run_shell_command(call, window); },
      // The channel's own tasks are the shell's doing, not the program's: not in the call log.
      [this](std::function<void()> task) {
        // These tasks join the same queue as spawned ones, so they run in arrival order and count
        // in pending_tasks().
        tasks_.push_back(std::move(task));
        drain_if_immediate();
      },
      std::move(ui_thread_commands));
}

}  // namespace pravela::shell::fake
