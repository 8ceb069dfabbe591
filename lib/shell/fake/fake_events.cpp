/*
 * Plays what reaches the program from outside: window events, navigations, popups, downloads, tray
 * clicks, deep links, second launches and page calls. A typical method finds the window, opens an
 * EventScope so that immediate tasks wait until the event is over, runs the program's hook and
 * then applies the decision to the window's state. Because a hook may change the set of windows,
 * state needed after it is looked up again instead of reusing the earlier pointer. Page calls go
 * through the command channel, which hands the shell's own commands to run_shell_command.
 */
#include "internal.hpp"
#include "pravela/shell/rules/desktop/deep_link.hpp"
#include "pravela/shell/plumbing/permissions.hpp"

namespace pravela::shell::fake {

std::string FakePageCall::summary() const {
  // The pending case must come first, since reply() reads an optional that is still empty until
  // the answer arrives.
  if (!answered()) return "(pending)";
  if (reply()) return *reply();
  return "error: " + reply().error().text;
}

void FakeApp::fire_window_event(std::string_view label, WindowEventKind kind) {
  std::shared_ptr<Window> handle = find_window(label);
  if (!handle) return;
  EventScope scope(*this);
  // An own copy, because the caller's view may point into the window's state, which is gone once
  // the window closes.
  std::string name(label);
  bool cancelled = false;
  WindowEvent event{.kind = kind, .cancel_close = {}};
  if (kind == WindowEventKind::CloseRequested) {
    // The callback writes to a local variable of this call, so the listener may use it only while
    // it runs and must not keep it. With an injected failure the flag stays false and the window
    // still closes.
    event.cancel_close = [this, name, &cancelled]() -> Status {
      record(name, "cancel_close");
      if (Status failed = injected_failure(name, "cancel_close"); !failed) return failed;
      cancelled = true;
      return {};
    };
  }
  if (listener_) listener_(*this, *handle, event);
  // The window is looked up again because the listener may have fired a close request itself.
  // Without that check the label would be added to the closed windows twice.
  if (kind == WindowEventKind::CloseRequested && !cancelled && window(name)) close_window(name);
}

bool FakeApp::fire_navigation(std::string_view label, const url::Url& target) {
  FakeWindowState* state = window(label);
  if (!state) return false;
  EventScope scope(*this);
  // The hook runs from a copy, so it survives if the window holding it is removed while it runs.
  NavigationHook hook = state->spec.on_navigation;
  bool allowed = !hook || hook(target) == NavigationAnswer::Proceed;
  if (allowed) {
    // The earlier pointer may be stale after the hook, so the window is found anew; if it is gone,
    // the decision is still answered.
    if (FakeWindowState* shown = window(label)) shown->url = target;
  }
  return allowed;
}

NewWindowAnswer FakeApp::fire_new_window(std::string_view label, const url::Url& target,
                                         std::optional<LogicalSize> size,
                                         std::optional<LogicalPosition> position) {
  FakeWindowState* state = window(label);
  if (!state) return NewWindowAnswer::deny();
  return request_new_window(label, target,
                            NewWindowFeatures{.inner_size = size,
                                              .position = position,
                                              .environment = environment_of(label),
                                              .user_activated = false,
                                              .requested_from = state->url});
}

// Differs from fire_new_window in that the request counts as the user's own and carries neither
// size nor position.
NewWindowAnswer FakeApp::fire_user_new_window(std::string_view label, const url::Url& target) {
  FakeWindowState* state = window(label);
  if (!state) return NewWindowAnswer::deny();
  return request_new_window(label, target,
                            NewWindowFeatures{.inner_size = std::nullopt,
                                              .position = std::nullopt,
                                              .environment = environment_of(label),
                                              .user_activated = true,
                                              .requested_from = state->url});
}

NewWindowAnswer FakeApp::request_new_window(std::string_view label, const url::Url& target,
                                            const NewWindowFeatures& features) {
  FakeWindowState* state = window(label);
  if (!state || !state->spec.on_new_window) return NewWindowAnswer::deny();
  EventScope scope(*this);
  NewWindowHook hook = state->spec.on_new_window;
  NewWindowAnswer answer = hook(target, features);
  if (answer.window) {
    // The target is written straight into the serving window's state: its own navigation hook does
    // not run and nothing is logged.
    if (FakeWindowState* served = window(answer.window->label())) served->url = target;
  }
  return answer;
}

bool FakeApp::fire_download(std::string_view label, DownloadEvent& event) {
  FakeWindowState* state = window(label);
  // An unknown label is treated like a window without a hook, so the answer is true.
  if (!state || !state->spec.on_download) return true;
  EventScope scope(*this);
  DownloadHook hook = state->spec.on_download;
  return hook(event) == DownloadAnswer::Accept;
}

void FakeApp::fire_title_change(std::string_view label, std::string_view title) {
  FakeWindowState* state = window(label);
  if (!state || !state->spec.on_title) return;
  EventScope scope(*this);
  TitleHook hook = state->spec.on_title;
  // This cannot be null, as the lookup above has just found the window.
  std::shared_ptr<Window> handle = find_window(label);
  hook(*handle, title);
}

void FakeApp::click_tray(const TrayIconEvent& event) {
  if (!tray_ || !tray_->on_icon_event) return;
  EventScope scope(*this);
  TrayEventHandler handler = tray_->on_icon_event;
  handler(*this, event);
}

// The id is not compared with the tray's items, so the handler receives whatever id the test
// passes.
void FakeApp::choose_menu_item(std::string_view item_id) {
  if (!tray_ || !tray_->on_menu_event) return;
  EventScope scope(*this);
  MenuEventHandler handler = tray_->on_menu_event;
  handler(*this, item_id);
}

void FakeApp::announce_deep_links(std::string_view payload_json) {
  EventScope scope(*this);
  auto handlers = deep_link_handlers_;  // a handler may subscribe another
  for (auto& handler : handlers) handler(*this, payload_json);
}

void FakeApp::second_launch(std::vector<std::string> argv, std::string cwd) {
  EventScope scope(*this);
  const SingleInstanceGuard* guard = nullptr;
  bool deep_links = false;
  for (const Facility& facility : facilities_) {
    // With several guards installed, the last one found is used.
    if (auto* found = std::get_if<SingleInstanceGuard>(&facility)) guard = found;
    if (std::holds_alternative<DeepLinkComponent>(facility)) deep_links = true;
  }
  if (deep_links) {
    // The link is sought in the second process's arguments, not in the command line this app was
    // started with.
    if (auto link = recognise_deep_link(argv, config_.deep_link_schemes)) {
      announce_deep_links(deep_link_announcement({*link}));
    }
  }
  if (guard && guard->on_second_launch) guard->on_second_launch(*this, argv, cwd);
}

FakePageCall FakeApp::page_call(std::string_view label, std::string command,
                                std::string arguments_json, FakeCaller caller) {
  FakePageCall call;
  {
    // The inner block ends the event before the return. In Immediate mode the channel's tasks can
    // thus run first, so the caller may already hold an answer; in Queued mode it may still be
    // pending.
    EventScope scope(*this);
    FakeWindowState* state = window(label);
    if (!state || !channel_) {
      *call.reply_ = shell::fail(gone_window_text(command));
      return call;
    }
    // page is what the calling document claims and committed_page what the window shows. They
    // differ only when the test sets caller.page, for instance to play a frame from another
    // address.
    PageCall page_call{.command = std::move(command),
                       .arguments_json = std::move(arguments_json),
                       .window_label = std::string(label),
                       .webview_label = std::string(label),
                       .page = caller.page.value_or(state->url),
                       .committed_page = state->url,
                       .top_level = caller.top_level};
    // The callback shares ownership of the reply slot, so an answer that comes after this method
    // returned still reaches the caller's FakePageCall.
    channel_->receive(std::move(page_call),
                      [reply = call.reply_](CommandReply answer) { *reply = std::move(answer); });
  }
  return call;
}

// An empty optional means the command is not one of the shell's own; such a command leaves no
// entry in the log here.
std::optional<CommandReply> FakeApp::run_shell_command(const PageCall& call, Window& window) {
  std::string_view operation;
  if (call.command == kStartDraggingCommand) {
    operation = "start_dragging";
  } else if (call.command == kToggleMaximizeCommand) {
    operation = "toggle_maximize";
  } else if (call.command == kPrintCommand) {
    operation = "print";
  } else {
    return std::nullopt;
  }
  record(window.label(), std::string(operation));
  // The parameter named window hides the method of that name, hence the explicit this.
  FakeWindowState* state = this->window(window.label());
  if (!state) return shell::fail(gone_text(window.label()));
  if (Status failed = injected_failure(window.label(), operation); !failed) {
    return failure_of(failed);
  }
  if (call.command == kToggleMaximizeCommand) state->maximized = !state->maximized;
  // The JSON text for a success without a value. Dragging and printing have no effect beyond their
  // log entry.
  return std::string("null");
}

}  // namespace pravela::shell::fake
