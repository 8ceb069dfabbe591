#include "bridge/set_badge.hpp"

#include "bridge/badge_dot.hpp"

namespace pravela::bridge {

shell::Status set_badge(shell::Window& window, std::optional<std::int64_t> count) {
  if (count == 0) return window.set_overlay_icon(std::nullopt);
  return window.set_overlay_icon(draw_badge_dot());
}

}  // namespace pravela::bridge
