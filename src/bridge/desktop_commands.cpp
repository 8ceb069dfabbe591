#include "bridge/desktop_commands.hpp"

#include <cstdint>
#include <expected>
#include <string>

#include "bridge/notify.hpp"
#include "bridge/open_outside.hpp"
#include "bridge/set_badge.hpp"
#include "pravela/shell/channel.hpp"

namespace pravela::bridge {
namespace {

// Commands answer null on success; a failure carries its text to the page's promise.
shell::CommandReply answer(const shell::Status& status) {
  if (!status) return std::unexpected(status.error());
  return std::string("null");
}

}  // namespace

std::optional<shell::CommandReply> run_desktop_command(shell::App& app,
                                                       NotificationLimiter& limiter,
                                                       const shell::CommandCall& call) {
  const shell::CommandArguments& arguments = call.arguments;
  if (call.command == kOpenOutsideCommand) {
    shell::Result<std::string> url = arguments.required_string("url");
    if (!url) return std::unexpected(url.error());
    return answer(open_outside(app, *url));
  }
  if (call.command == kNotifyCommand) {
    shell::Result<std::string> title = arguments.required_string("title");
    if (!title) return std::unexpected(title.error());
    shell::Result<std::string> body = arguments.required_string("body");
    if (!body) return std::unexpected(body.error());
    return answer(notify(app, limiter, *title, *body));
  }
  if (call.command == kSetBadgeCommand) {
    shell::Result<std::optional<std::int64_t>> count = arguments.optional_int64("count");
    if (!count) return std::unexpected(count.error());
    // The channel hands every program command its calling window; a call without one has
    // nowhere to show the badge.
    if (!call.window) return shell::fail(shell::gone_window_text(call.command));
    return answer(set_badge(*call.window, *count));
  }
  return std::nullopt;
}

shell::CommandHandler desktop_command_handler(std::shared_ptr<NotificationLimiter> limiter) {
  return [limiter = std::move(limiter)](shell::App& app, const shell::CommandCall& call) {
    return run_desktop_command(app, *limiter, call);
  };
}

}  // namespace pravela::bridge
