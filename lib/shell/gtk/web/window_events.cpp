// The window listener's events, and the close request it may cancel.
#include "common/guarded.hpp"
#include "pravela/shell/tasks.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::gtk {

// Marks the request pending, lets the listener run within send_window_event, then reads back
// whether it cancelled. With no listener, nothing sets cancelled and the answer is Close.
CloseAnswer request_close(WindowEntry& entry) {
  WindowTable* registry = entry.registry;
  std::string label = entry.label;
  // This must precede the event, because cancel_close refuses a window whose request is not
  // pending.
  entry.close = {.pending = true, .cancelled = false};
  send_window_event(entry, WindowEventKind::CloseRequested);
  // The listener may have destroyed the window: find it again by label.
  WindowEntry* still = registry->entry(label);
  // A window destroyed by its own listener leaves nothing to close, so the answer is Keep.
  if (still == nullptr) return CloseAnswer::Keep;
  still->close.pending = false;
  return still->close.cancelled ? CloseAnswer::Keep : CloseAnswer::Close;
}

void send_window_event(WindowEntry& entry, WindowEventKind kind) {
  ShellContext& context = *entry.context;
  if (!context.window_listener || context.app == nullptr) return;
  WindowTable* registry = entry.registry;
  std::string label = entry.label;
  WindowEvent event;
  event.kind = kind;
  if (kind == WindowEventKind::CloseRequested) {
    // The callback captures the label, not the entry, so a copy kept by the listener finds the
    // entry afresh. Called after request_close has answered, it fails instead of cancelling.
    event.cancel_close = [registry, label]() -> Status {
      UiThread* ui = registry->ui();
      auto cancel = [&]() -> Status {
        WindowEntry* found = registry->entry(label);
        if (found == nullptr) return fail("window " + label + " is gone");
        if (!found->close.pending) return fail("window " + label + " has no close request");
        found->close.cancelled = true;
        return {};
      };
      return ui != nullptr ? run_on_ui(*ui, cancel) : cancel();
    };
  }
  std::shared_ptr<Window> window = registry->handle(label);
  guarded([&] { context.window_listener(*context.app, *window, event); });
}

}  // namespace pravela::shell::gtk
