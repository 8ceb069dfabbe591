/*
 * Carries a page's command call from admission to its reply. receive checks permission, the
 * calling window and the arguments in that order, and answers at once when a check fails. A call
 * that passes is offered to the shell's own commands first, and what they leave unanswered goes to
 * the program's handler. The handler runs either directly on the UI thread or through spawn_, and
 * deliver brings its answer back to the UI thread.
 */
#include "pravela/shell/plumbing/channel.hpp"

#include <algorithm>
#include <utility>

#include "pravela/shell/app.hpp"
#include "pravela/shell/plumbing/arguments.hpp"

namespace pravela::shell {
namespace {

bool admits(const PermissionTable& table, const PageCall& call, const url::Url& page) {
  Caller caller{.window_label = call.window_label,
                .webview_label = call.webview_label,
                .page = page,
                .top_level = call.top_level};
  return admit(table, call.command, caller);
}

}  // namespace

std::string unknown_command_text(std::string_view command) {
  return "command " + std::string(command) + " does not exist";
}

std::string failed_command_text(std::string_view command) {
  return "command " + std::string(command) + " failed";
}

std::string gone_window_text(std::string_view command) {
  return "command " + std::string(command) + ": the calling window is gone";
}

// The page given in the call must be admitted, and so must the committed page when there is one; a
// grant for just one of two differing pages is not enough. Both refusals carry the same text, so
// the caller cannot tell which check failed.
Status admit_page_call(const PermissionTable& table, const PageCall& call) {
  if (!admits(table, call, call.page)) return fail(refusal_text(call.command));
  if (call.committed_page && !admits(table, call, *call.committed_page)) {
    return fail(refusal_text(call.command));
  }
  return {};
}

CommandChannel::CommandChannel(App& app, UiThread& ui, PermissionTable table,
                               CommandHandler program, ShellCommandRunner shell_commands,
                               TaskSpawner spawn, UiThreadCommands ui_thread_commands)
    : app_(app),
      ui_(ui),
      table_(std::move(table)),
      program_(std::move(program)),
      shell_commands_(std::move(shell_commands)),
      spawn_(std::move(spawn)),
      ui_thread_commands_(std::move(ui_thread_commands)) {}

void CommandChannel::receive(PageCall call, ReplySink reply) {
  // Admission comes before anything else: a refused call learns nothing more about commands,
  // windows or arguments.
  if (Status admitted = admit_page_call(table_, call); !admitted) {
    reply(failure_of(admitted));
    return;
  }
  std::shared_ptr<Window> window = app_.find_window(call.window_label);
  if (!window) {
    reply(fail(gone_window_text(call.command)));
    return;
  }
  Result<CommandArguments> arguments = CommandArguments::parse(call.command, call.arguments_json);
  if (!arguments) {
    reply(failure_of(arguments));
    return;
  }
  if (shell_commands_) {
    // An empty optional passes the call on to the program. Since the shell is asked first, its
    // command wins over a program command of the same name.
    if (std::optional<CommandReply> answer = shell_commands_(call, *window)) {
      reply(std::move(*answer));
      return;
    }
  }
  run_program_command(call, std::move(*arguments), window, reply);
}

void CommandChannel::run_program_command(const PageCall& call, CommandArguments arguments,
                                         const std::shared_ptr<Window>& window, ReplySink& reply) {
  CommandCall command{.command = call.command, .arguments = std::move(arguments), .window = window};
  // This has to be settled before the lambda below takes over reply, because the error is still
  // sent through it.
  if (!program_) {
    reply(fail(unknown_command_text(call.command)));
    return;
  }
  // Owns the reply sink and the arguments, because it may run after receive has returned. It also
  // captures this, so the channel must outlive each spawned run. It is mutable because the sink is
  // moved out when the answer is delivered.
  auto run = [this, command = std::move(command), reply = std::move(reply)]() mutable {
    CommandReply answer = fail(failed_command_text(command.command));
    try {
      std::optional<CommandReply> handled = program_(app_, command);
      answer = handled ? std::move(*handled) : fail(unknown_command_text(command.command));
    } catch (...) {
      // The page still gets its answer: the generic failure set above.
    }
    deliver(std::move(reply), std::move(answer));
  };
  // Both conditions count: a listed command whose call arrives on another thread is spawned like
  // the rest, not posted to the UI thread.
  if (runs_on_ui_thread(call.command) && ui_.is_current()) {
    run();
    return;
  }
  // Command bodies make launcher and bus calls that can take seconds: never on the UI thread.
  spawn_(std::move(run));
}

bool CommandChannel::runs_on_ui_thread(std::string_view command) const {
  return std::ranges::find(ui_thread_commands_, command) != ui_thread_commands_.end();
}

void CommandChannel::deliver(ReplySink reply, CommandReply answer) {
  if (ui_.is_current()) {
    reply(std::move(answer));
    return;
  }
  auto job = [reply = std::move(reply), answer = std::move(answer)]() mutable {
    reply(std::move(answer));
  };
  // Refused only when the loop is gone, and the page with it: nobody is left to answer.
  (void)ui_.post(std::move(job));
}

}  // namespace pravela::shell
