// What every back-end decides the same way about the windows it builds: which settings it
// refuses, the size a window gets when they name none, the settings of a popup the shell opens
// by itself, and which page calls are the shell's own window commands.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pravela/shell/error.hpp"
#include "pravela/shell/geometry.hpp"
#include "pravela/shell/plumbing/channel.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell {

// The size a window gets when its settings name none, in logical pixels.
inline constexpr LogicalSize kDefaultInnerSize{1024, 768};

// Refuses settings a back-end cannot build: no label, an environment that is not the shell's
// own new-window request, page scripts on a window that serves one (its view runs its opener's
// scripts), an inner size without a width or a height.
Status check_window_spec(const WindowSpec& spec, bool serves_request);

// A new-window request from a window without a new-window hook: a plain visible popup, as a
// browser would open it, whose title follows its page's.
WindowSpec default_popup_spec(std::string label,
                              std::shared_ptr<const WebViewEnvironment> environment);

enum class WindowCommand { StartDragging, ToggleMaximize, Print };
// nullopt for a command that is not one of the shell's own.
std::optional<WindowCommand> window_command_of(std::string_view command);

// What a back-end does for each of the shell's window commands, on the calling window's entry.
template <class Entry>
struct WindowCommandActions {
  CommandReply (*start_dragging)(Entry&) = nullptr;
  CommandReply (*toggle_maximize)(Entry&) = nullptr;
  CommandReply (*print)(Entry&) = nullptr;
};

// The action of `which`. A command without one is refused as one that does not exist: it never
// runs as another command (printing, say) by falling through.
template <class Entry>
CommandReply run_window_action(const WindowCommandActions<Entry>& actions, WindowCommand which,
                               Entry& entry, std::string_view command) {
  CommandReply (*action)(Entry&) = nullptr;
  switch (which) {
    case WindowCommand::StartDragging:
      action = actions.start_dragging;
      break;
    case WindowCommand::ToggleMaximize:
      action = actions.toggle_maximize;
      break;
    case WindowCommand::Print:
      action = actions.print;
      break;
  }
  if (action == nullptr) return fail(unknown_command_text(command));
  return action(entry);
}

// The shell command runner of a back-end: the calling window's entry given to its action,
// nullopt for a command that is not the shell's, the channel's text when the window is gone.
template <class Table, class Entry>
std::optional<CommandReply> run_window_command(Table& table, const PageCall& call,
                                               const WindowCommandActions<Entry>& actions) {
  std::optional<WindowCommand> which = window_command_of(call.command);
  if (!which) return std::nullopt;
  Entry* found = table.entry(call.window_label);
  if (found == nullptr) return fail(gone_window_text(call.command));
  return run_window_action(actions, *which, *found, call.command);
}

}  // namespace pravela::shell
