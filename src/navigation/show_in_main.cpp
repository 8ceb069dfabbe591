/*
 * Sends the main window to an address and then brings it forward through show_main_window, which
 * finds the window again by its label.
 */
#include "navigation/show_in_main.hpp"

#include <memory>

#include "navigation/window_switching.hpp"
#include "pravela/config/config.hpp"

namespace pravela::navigation {

void show_in_main(shell::App& app, const url::Url& target) {
  std::shared_ptr<shell::Window> main = app.find_window(config::kMainWindowLabel);
  if (!main) return;
  shell::ignore(main->navigate(target));
  show_main_window(app);
}

}  // namespace pravela::navigation
