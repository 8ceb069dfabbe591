// The one listener for the events of every window.
#pragma once

#include "pravela/shell/app.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::core {

// Resizes (minimize and restore included) and focus gains keep the web view of a window that
// cannot be seen hidden; a close of the main window only hides it. Everything else, including
// closes of other windows, is left to the shell.
void on_window_event(shell::App& app, shell::Window& window, shell::WindowEvent& event);

// Whether the window's page can be seen: not when the window says it is hidden or minimized.
// A question that fails does not hide the page.
bool page_can_be_seen(shell::Window& window);

}  // namespace pravela::core
