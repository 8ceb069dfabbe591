/*
 * Remembers whether the window was already full when an element's full screen began, so leaving
 * returns true only if entering did.
 */
#include "pravela/shell/rules/window/element_full_screen.hpp"

namespace pravela::shell {

bool ElementFullScreen::entered(bool window_full) {
  if (active_) return false;
  active_ = true;
  window_full_before_ = window_full;
  return !window_full;
}

bool ElementFullScreen::left() {
  if (!active_) return false;
  active_ = false;
  return !window_full_before_;
}

}  // namespace pravela::shell
