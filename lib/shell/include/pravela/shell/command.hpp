// Host commands: what the channel hands the program once a page's call is admitted.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pravela/shell/plumbing/arguments.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/window.hpp"

namespace pravela::shell {

class App;

// The page-facing object of the host command channel, on the top-level document of every
// principal window: `window.__pravelaHost.invoke(command, args)` answers a Promise that resolves
// with the command's result (parsed from its JSON text) or rejects with the error text (a
// string). The property is read-only and the object frozen.
inline constexpr std::string_view kChannelObjectName = "__pravelaHost";

struct CommandCall {
  std::string command;
  CommandArguments arguments;      // already read by the channel: bodies never parse again
  std::shared_ptr<Window> window;  // the window holding the calling web view
};

// The command's result as JSON text ("null" for the program's commands), or its error text.
using CommandReply = std::expected<std::string, Error>;

// Runs on a worker thread. nullopt declines: the command is not the program's, and the channel
// answers with its own error for a command that does not exist.
using CommandHandler =
    std::function<std::optional<CommandReply>(App& app, const CommandCall& call)>;

// The program's commands whose bodies only issue window operations, which the shell carries out
// on the UI thread anyway: the handler runs for them on the UI thread, as the call arrives,
// sparing the page the trips to a worker and back. Never a command that waits on a launcher,
// the bus or the user.
using UiThreadCommands = std::vector<std::string>;

}  // namespace pravela::shell
