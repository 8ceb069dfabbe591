// The host command channel, apart from how a shell carries calls in and answers out: admission
// by the permission table first, then the shell's own commands on the UI thread, then the
// program's handler on a worker. Every call gets exactly one answer.
//
// Accepted limit: a document of the same origin as a channel page can script that page directly
// (a same-origin popup through `opener`, a same-origin frame through `parent`), and so can call
// its channel object; the call then runs with the rights of the page's window. The channel cannot
// hold such a document apart without also breaking the same-origin policy the page relies on. A
// document of another origin gets a security error on that path and no object of its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pravela/shell/plumbing/arguments.hpp"
#include "pravela/shell/command.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/plumbing/permissions.hpp"
#include "pravela/shell/plumbing/tasks.hpp"
#include "pravela/shell/window.hpp"
#include "pravela/url/url.hpp"

namespace pravela::shell {

class App;

// One call as a page made it, with what the shell knows of its caller.
struct PageCall {
  std::string command;
  std::string arguments_json;  // the page's argument object; "" or "null" count as {}
  std::string window_label;    // the window holding the calling view
  std::string webview_label;
  url::Url page;  // the address the calling document reported with the call
  // The address the view committed last, where the shell tracks it apart from the document's
  // own; it must pass the table as well, so a page that is already leaving cannot borrow the
  // rights of the page that is arriving.
  std::optional<url::Url> committed_page;
  bool top_level = false;  // made by the top-level document of the view, not by a frame in it
};

// The channel's own answers; each names the command. A malformed argument's answer is
// argument_error_text (arguments.hpp).
std::string unknown_command_text(std::string_view command);
std::string failed_command_text(std::string_view command);
std::string gone_window_text(std::string_view command);

// The admission check of the channel: a top-level caller, and every address of the call
// admitted by the table for the calling window. The error is refusal_text(command).
Status admit_page_call(const PermissionTable& table, const PageCall& call);

// The shell's own commands (kStartDraggingCommand, kToggleMaximizeCommand, kPrintCommand),
// carried out on the UI thread; nullopt when the command is not one of the shell's.
using ShellCommandRunner =
    std::function<std::optional<CommandReply>(const PageCall& call, Window& window)>;
// Starts a task on a worker thread and forgets it.
using TaskSpawner = std::function<void(std::function<void()> task)>;
// Receives the answer of one call, on the UI thread.
using ReplySink = std::function<void(CommandReply reply)>;

class CommandChannel {
 public:
  // Everything given must live as long as the channel; the channel lives as long as the app,
  // because tasks it started may still be running.
  CommandChannel(App& app, UiThread& ui, PermissionTable table, CommandHandler program,
                 ShellCommandRunner shell_commands, TaskSpawner spawn,
                 UiThreadCommands ui_thread_commands = {});

  // Called on the UI thread for every call a page makes. `reply` runs exactly once, on the
  // UI thread: at once for refusals, argument errors and the shell's commands, later for the
  // program's commands (unless the loop has gone by then, and the page with it).
  void receive(PageCall call, ReplySink reply);

  const PermissionTable& table() const { return table_; }

 private:
  void run_program_command(const PageCall& call, CommandArguments arguments,
                           const std::shared_ptr<Window>& window, ReplySink& reply);
  void deliver(ReplySink reply, CommandReply answer);
  bool runs_on_ui_thread(std::string_view command) const;

  App& app_;
  UiThread& ui_;
  PermissionTable table_;
  CommandHandler program_;
  ShellCommandRunner shell_commands_;
  TaskSpawner spawn_;
  UiThreadCommands ui_thread_commands_;
};

}  // namespace pravela::shell
