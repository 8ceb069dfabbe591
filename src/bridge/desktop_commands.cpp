/*
 * Forwards the shell's command calls to the DesktopCommands table and turns a command's status
 * into the page's reply.
 */
#include "bridge/desktop_commands.hpp"

#include <expected>
#include <string>

namespace pravela::bridge {

std::optional<shell::CommandReply> run_desktop_command(shell::App& app,
                                                       const shell::CommandCall& call) {
  return DesktopCommands::run(app, call);
}

shell::CommandReply reply_to_page(const shell::Status& status) {
  if (!status) return shell::failure_of(status);
  // JSON text, hence the word null.
  return std::string("null");
}

}  // namespace pravela::bridge
