// The main and backoffice windows take turns on the screen: the one brought forward takes the
// other's place and the other is hidden, never closed. A window that cannot be seen has its web
// view hidden too, so its page reads hidden.
//
// None of these reports failure: each failed window operation is dropped and the next step
// still runs. They may be called from the UI thread or from a worker.
#pragma once

#include "pravela/shell/app.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::navigation {

// Shows or hides the window's web view, but only when that changes what HiddenPages records.
void mark_webview_shown(shell::App& app, shell::Window& window, bool shown);

// Web view shown, unminimized, shown, focused.
void bring_to_front(shell::App& app, shell::Window& window);

// The window hidden, then its web view.
void hide_window(shell::App& app, shell::Window& window);

// The target takes the source's place (maximized, or the same outer position and inner size in
// physical pixels), comes to the front, and the source is hidden. A source that is hidden or
// minimized has no place worth taking: the target keeps its own.
void hand_over(shell::App& app, shell::Window& target, shell::Window& source);

// The main window to the front, in the backoffice window's place when that one is visible.
void show_main_window(shell::App& app);

// The window the user last looked at back to the front: the backoffice window when it is
// visible (a minimized window counts as visible), else the main window.
void show_application(shell::App& app);

}  // namespace pravela::navigation
