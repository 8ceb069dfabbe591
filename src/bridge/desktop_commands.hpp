// The program's host commands: what a panel page's bridge script may ask of the desktop once
// the channel has admitted the call and read its arguments.
//
// DesktopCommands below is the one list of them: the dispatch, the commands run on the UI
// thread and the capability compiler's permission names all come from it. A new command is a
// row here, its run() in a file of its own under bridge/, and its grant in capabilities/panel
// (allow-<name with hyphens>); scripts/bridge.js is where a page calls it.
//
// This header is also read by the capability compiler, a build tool that links none of the
// commands: it holds names and declarations only.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "pravela/shell/app.hpp"
#include "pravela/shell/command.hpp"
#include "pravela/shell/error.hpp"

namespace pravela::bridge {

// Where the channel runs a command. A command whose body only issues window operations runs on
// the UI thread, where the shell would carry them out anyway; one that waits on a launcher, the
// bus or the user runs on a worker.
enum class CommandThread { Worker, Ui };

// A row: the name a page sends, compared exactly; where it runs; and what it does, given the
// arguments the channel has already read.
struct OpenOutsideCommand {
  static constexpr std::string_view name = "open_outside";
  static constexpr CommandThread thread = CommandThread::Worker;
  static shell::CommandReply run(shell::App& app, const shell::CommandCall& call);
};

struct NotifyCommand {
  static constexpr std::string_view name = "notify";
  static constexpr CommandThread thread = CommandThread::Worker;
  static shell::CommandReply run(shell::App& app, const shell::CommandCall& call);
};

// Pages clear the badge on every change of their counters: it stays on the UI thread.
struct SetBadgeCommand {
  static constexpr std::string_view name = "set_badge";
  static constexpr CommandThread thread = CommandThread::Ui;
  static shell::CommandReply run(shell::App& app, const shell::CommandCall& call);
};

template <class... Rows>
struct CommandTable {
  static constexpr std::array<std::string_view, sizeof...(Rows)> names{Rows::name...};

  static shell::UiThreadCommands ui_thread_names() {
    shell::UiThreadCommands out;
    auto add = [&out](std::string_view name, CommandThread thread) {
      if (thread == CommandThread::Ui) out.emplace_back(name);
    };
    (add(Rows::name, Rows::thread), ...);
    return out;
  }

  // nullopt for a name that is no row's.
  static std::optional<shell::CommandReply> run(shell::App& app, const shell::CommandCall& call) {
    std::optional<shell::CommandReply> reply;
    static_cast<void>(
        ((call.command == Rows::name && (reply = Rows::run(app, call), true)) || ...));
    return reply;
  }
};

using DesktopCommands = CommandTable<OpenOutsideCommand, NotifyCommand, SetBadgeCommand>;

template <std::size_t N>
consteval bool distinct(const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (names[i] == names[j]) return false;
    }
  }
  return true;
}
static_assert(distinct(DesktopCommands::names), "a command name reaches one row only");

// The program's CommandHandler: any name outside the table is declined (nullopt), and the
// channel answers that the command does not exist.
std::optional<shell::CommandReply> run_desktop_command(shell::App& app,
                                                       const shell::CommandCall& call);

// What a command answers the page: null on success; a failure carries its text to the page's
// promise.
shell::CommandReply reply_to_page(const shell::Status& status);

}  // namespace pravela::bridge
