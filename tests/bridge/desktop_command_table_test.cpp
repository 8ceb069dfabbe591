// The desktop command table against the two other places that name its commands: the grants this
// build compiled from capabilities/, and the calls of the bridge script it embeds.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <span>
#include <string>

#include "bridge/desktop_commands.hpp"
#include "pravela/config/config.hpp"
#include "pravela/config/permission_table.hpp"
#include "pravela/shell/plumbing/channel.hpp"
#include "pravela_resources.hpp"

namespace pravela::bridge {
namespace {

using Names = std::set<std::string>;

Names table_names() {
  return {DesktopCommands::names.begin(), DesktopCommands::names.end()};
}

// The shell's own commands are named with a dot; every other grant is one of the program's.
Names granted_program_commands(const shell::PermissionTable& table) {
  Names names;
  for (const auto& [command, grants] : table.allowed) {
    if (command.find('.') == std::string::npos) names.insert(command);
  }
  return names;
}

// Every command the script sends through its channel wrapper, call('<name>', ...).
Names commands_called_by(const std::string& script) {
  static const std::regex kCall(R"(\bcall\(\s*(['"`])([^'"`]*)\1)");
  Names names;
  for (std::sregex_iterator it(script.begin(), script.end(), kCall), end; it != end; ++it) {
    names.insert((*it)[2].str());
  }
  return names;
}

std::string bridge_script() {
  std::optional<std::span<const unsigned char>> stored = resources::find("scripts/bridge.js");
  if (!stored) return "";
  return {stored->begin(), stored->end()};
}

TEST(DesktopCommandTable, MatchesTheCapabilityGrantsAndTheBridgeScriptsCalls) {
  const shell::PermissionTable table = config::permission_table();
  EXPECT_EQ(granted_program_commands(table), table_names())
      << "a command of the table needs its allow- grant in capabilities/panel";

  std::string script = bridge_script();
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(commands_called_by(script), table_names())
      << "scripts/bridge.js calls a command the table lacks, or the table has one no page calls";
}

// Granted is not enough: the grant must cover the panel page in the main window, where the
// bridge script runs.
TEST(DesktopCommandTable, EveryCommandIsAdmittedFromThePanelPageOfTheMainWindow) {
  const shell::PermissionTable table = config::permission_table();
  const url::Url panel = *url::parse(config::kPanelUrl);
  for (std::string_view command : DesktopCommands::names) {
    shell::PageCall call{.command = std::string(command),
                         .arguments_json = "{}",
                         .window_label = std::string(config::kMainWindowLabel),
                         .webview_label = std::string(config::kMainWindowLabel),
                         .page = panel,
                         .committed_page = panel,
                         .top_level = true};
    EXPECT_TRUE(shell::admit_page_call(table, call)) << command;
  }
}

}  // namespace
}  // namespace pravela::bridge
