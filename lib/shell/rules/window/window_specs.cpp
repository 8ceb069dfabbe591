/*
 * Checks the values a window is to be built from, fills in those of a popup, and maps page command
 * names to window commands. The check answers a Status and changes nothing; the popup spec is only
 * assembled, not checked here. It passes the check when its label is not empty and serves_request
 * is true or no environment was given.
 */
#include "pravela/shell/rules/window/window_specs.hpp"

#include <utility>

#include "pravela/shell/rules/page/blank_page.hpp"
#include "pravela/shell/plumbing/permissions.hpp"

namespace pravela::shell {

Status check_window_spec(const WindowSpec& spec, bool serves_request) {
  // Tested first because every later message quotes the label.
  if (spec.label.empty()) return fail("a window needs a label");
  if (spec.environment && !serves_request) {
    return fail("window " + spec.label + ": the web-view environment is not the shell's");
  }
  if (serves_request && !spec.document_start_scripts.empty()) {
    // A related view runs its opener's scripts: scripts of its own cannot be given to it
    // without giving them to the opener's documents too.
    return fail("window " + spec.label +
                " serves a new-window request and cannot have page scripts");
  }
  // No inner size at all passes; a given one needs both sides, so 800 by 0 is refused.
  if (spec.inner_size && (spec.inner_size->width == 0 || spec.inner_size->height == 0)) {
    return fail("window " + spec.label + ": an inner size needs a width and a height");
  }
  return {};
}

WindowSpec default_popup_spec(std::string label,
                              std::shared_ptr<const WebViewEnvironment> environment) {
  return WindowSpec{
      .label = std::move(label),
      .initial_url = blank_page(),
      .home = std::nullopt,
      .title = "",
      .inner_size = std::nullopt,
      .min_inner_size = std::nullopt,
      .position = std::nullopt,
      .visible = true,
      .shell_handles_dropped_files = false,
      .document_start_scripts = {},
      .on_navigation = {},
      .on_new_window = {},
      .on_download = {},
      .on_title = [](Window& window, std::string_view title) { ignore(window.set_title(title)); },
      .environment = std::move(environment)};
}

// The whole name must match exactly; anything else gives nullopt, never a default command.
std::optional<WindowCommand> window_command_of(std::string_view command) {
  if (command == kStartDraggingCommand) return WindowCommand::StartDragging;
  if (command == kToggleMaximizeCommand) return WindowCommand::ToggleMaximize;
  if (command == kPrintCommand) return WindowCommand::Print;
  return std::nullopt;
}

}  // namespace pravela::shell
