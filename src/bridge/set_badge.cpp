#include "bridge/set_badge.hpp"

#include <expected>

#include "bridge/badge_dot.hpp"
#include "bridge/desktop_commands.hpp"
#include "pravela/shell/plumbing/channel.hpp"

namespace pravela::bridge {

shell::Status set_badge(shell::Window& window, std::optional<std::int64_t> count) {
  if (count == 0) return window.set_overlay_icon(std::nullopt);
  return window.set_overlay_icon(draw_badge_dot());
}

shell::CommandReply SetBadgeCommand::run(shell::App&, const shell::CommandCall& call) {
  shell::Result<std::optional<std::int64_t>> count = call.arguments.optional_int64("count");
  if (!count) return shell::failure_of(count);
  // The channel hands every program command its calling window; a call without one has
  // nowhere to show the badge.
  if (!call.window) return shell::fail(shell::gone_window_text(call.command));
  return reply_to_page(set_badge(*call.window, *count));
}

}  // namespace pravela::bridge
