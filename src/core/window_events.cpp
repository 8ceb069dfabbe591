/*
 * Keeps each window's web view in step with whether the window can be seen, and turns a close of
 * the main window into hiding it. Events pass a label check first, then act through the navigation
 * helpers.
 */
#include "core/window_events.hpp"

#include <memory>
#include <optional>
#include <string>

#include "navigation/window_switching.hpp"
#include "pravela/config/config.hpp"

namespace pravela::core {

bool page_can_be_seen(shell::Window& window) {
  shell::Result<bool> visible = window.is_visible();
  if (visible && !*visible) return false;
  shell::Result<bool> minimized = window.is_minimized();
  return !(minimized && *minimized);
}

void on_window_event(shell::App& app, shell::Window& window, shell::WindowEvent& event) {
  // Only the program's own windows: each hosts one web view under its own label.
  std::shared_ptr<shell::Window> found = app.find_window(window.label());
  if (!found) return;
  std::optional<std::string> webview = found->webview_label();
  if (!webview || *webview != found->label()) return;

  switch (event.kind) {
    case shell::WindowEventKind::Resized:
    case shell::WindowEventKind::Focused:
      // Visibility is asked anew because a resize may be a minimize or a restore, and the event
      // kind does not tell which.
      navigation::mark_webview_shown(app, *found, page_can_be_seen(*found));
      return;
    case shell::WindowEventKind::CloseRequested:
      if (found->label() != config::kMainWindowLabel) return;
      // The close is cancelled before hiding, so that the window survives to be shown again.
      if (event.cancel_close) shell::ignore(event.cancel_close());
      navigation::hide_window(app, *found);
      return;
    case shell::WindowEventKind::Other:
      return;
  }
}

}  // namespace pravela::core
