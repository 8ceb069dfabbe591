/*
 * Moves the screen between the main and backoffice windows. The entry points find the windows by
 * label and then choose between a plain bring_to_front and a hand_over, which copies the place,
 * shows the target and hides the source, in that order. Showing and hiding both go through
 * mark_webview_shown, which keeps the shared HiddenPages record in step with the web views.
 */
#include "navigation/window_switching.hpp"

#include <memory>

#include "navigation/hidden_pages.hpp"
#include "pravela/config/config.hpp"

namespace pravela::navigation {
namespace {

// A failed query counts as the answer that keeps the window where it is.
bool answer_or(const shell::Result<bool>& answer, bool fallback) {
  return answer ? *answer : fallback;
}

std::shared_ptr<shell::Window> visible_backoffice_window(shell::App& app) {
  std::shared_ptr<shell::Window> backoffice = app.find_window(config::kBackofficeWindowLabel);
  if (!backoffice || !answer_or(backoffice->is_visible(), false)) return nullptr;
  return backoffice;
}

void take_place_of(shell::Window& target, shell::Window& source) {
  // Comes first because the position and size below are meant for a window in its normal state.
  shell::ignore(target.unmaximize());
  // Position and size are read and applied separately, so when one query fails the other is still
  // taken over.
  shell::Result<shell::PhysicalPosition> position = source.outer_position();
  if (position) shell::ignore(target.set_position(*position));
  shell::Result<shell::PhysicalSize> size = source.inner_size();
  if (size) shell::ignore(target.set_inner_size(*size));
}

}  // namespace

void mark_webview_shown(shell::App& app, shell::Window& window, bool shown) {
  HiddenPages* hidden = app.state().get<HiddenPages>();
  // Without the record there is nothing to compare with; telling the web view is harmless.
  bool changed = hidden == nullptr || hidden->mark(window.label(), shown);
  // The lock is released by now: the web view call may wait for the UI thread.
  if (changed) shell::ignore(window.set_webview_visible(shown));
}

void bring_to_front(shell::App& app, shell::Window& window) {
  // The web view is told first, so the page is already marked shown when its window appears;
  // hide_window goes the opposite way.
  mark_webview_shown(app, window, true);
  shell::ignore(window.unminimize());
  shell::ignore(window.show());
  shell::ignore(window.set_focus());
}

void hide_window(shell::App& app, shell::Window& window) {
  shell::ignore(window.hide());
  mark_webview_shown(app, window, false);
}

void hand_over(shell::App& app, shell::Window& target, shell::Window& source) {
  // A failed visibility query gives false, so the target keeps its own place. A failed minimized
  // query also gives false, which leaves a visible source on screen.
  bool on_screen =
      answer_or(source.is_visible(), false) && !answer_or(source.is_minimized(), false);
  if (on_screen) {
    if (answer_or(source.is_maximized(), false)) {
      shell::ignore(target.maximize());
    } else {
      take_place_of(target, source);
    }
  }
  // The place is set before the target is shown, so it does not appear in its old place and then
  // jump. The source is hidden last, so the screen is not left empty in between.
  bring_to_front(app, target);
  hide_window(app, source);
}

void show_main_window(shell::App& app) {
  std::shared_ptr<shell::Window> main = app.find_window(config::kMainWindowLabel);
  if (!main) return;
  if (std::shared_ptr<shell::Window> backoffice = visible_backoffice_window(app)) {
    hand_over(app, *main, *backoffice);
  } else {
    bring_to_front(app, *main);
  }
}

void show_application(shell::App& app) {
  if (std::shared_ptr<shell::Window> backoffice = visible_backoffice_window(app)) {
    // The main window is left as it is here: nothing is handed over, since the backoffice window
    // already has the screen.
    bring_to_front(app, *backoffice);
  } else {
    show_main_window(app);
  }
}

}  // namespace pravela::navigation
