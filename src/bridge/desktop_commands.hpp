// The program's host commands: what a panel page's bridge script may ask of the desktop once
// the channel has admitted the call and read its arguments.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "bridge/notification_limiter.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/command.hpp"

namespace pravela::bridge {

inline constexpr std::string_view kOpenOutsideCommand = "open_outside";
inline constexpr std::string_view kNotifyCommand = "notify";
inline constexpr std::string_view kSetBadgeCommand = "set_badge";

// The program's commands. Names are compared exactly; any other name is declined (nullopt) and
// the channel answers that the command does not exist.
std::optional<shell::CommandReply> run_desktop_command(shell::App& app,
                                                       NotificationLimiter& limiter,
                                                       const shell::CommandCall& call);

// The program's CommandHandler: the commands with one limiter for every notification of the run.
shell::CommandHandler desktop_command_handler(std::shared_ptr<NotificationLimiter> limiter);

}  // namespace pravela::bridge
