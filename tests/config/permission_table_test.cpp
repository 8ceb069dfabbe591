// The permission table this build carries, and who it lets call what. Built once per flavour:
// the addresses come from the flavour's own site hosts.
#include <gtest/gtest.h>

#include <set>

#include "pravela/config/config.hpp"
#include "pravela/config/permission_table.hpp"
#include "pravela/shell/plumbing/channel.hpp"

namespace pravela::config {
namespace {

using shell::kPrintCommand;
using shell::kStartDraggingCommand;
using shell::kToggleMaximizeCommand;

struct Row {
  std::string window;
  std::string webview;
  bool local;
  std::string page;
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.window << " / " << row.webview << " / " << (row.local ? "local " : "")
               << row.page;
  }
};

std::map<std::string, std::vector<Row>> rows_of(const shell::PermissionTable::Grants& grants) {
  std::map<std::string, std::vector<Row>> rows;
  for (const auto& [command, list] : grants) {
    for (const shell::CommandGrant& grant : list) {
      rows[command].push_back(Row{grant.window, grant.webview, grant.local, grant.page.source()});
    }
  }
  return rows;
}

TEST(PermissionTable, IsTheTableOfThisBuild) {
  const Row panel{"main", "main", false, std::string(kPanelSitePattern)};
  const Row backoffice{"backoffice", "backoffice", false, std::string(kBackofficeSitePattern)};
  const std::map<std::string, std::vector<Row>> expected = {
      {"notify", {panel}},
      {"open_outside", {panel}},
      {std::string(kPrintCommand), {panel}},
      {std::string(kToggleMaximizeCommand), {backoffice, panel}},
      {std::string(kStartDraggingCommand), {backoffice, panel}},
      {"set_badge", {panel}},
  };
  shell::PermissionTable table = permission_table();
  EXPECT_EQ(rows_of(table.allowed), expected);
  EXPECT_TRUE(table.denied.empty());
  EXPECT_EQ(std::string(kPanelSitePattern), "https://" + std::string(kPanelHost) + "/*");
}

// Who may call what: every command of the table, an unknown one and a miscased one, for each
// caller.
TEST(PermissionTable, AdmitsCallsOnlyWhereACapabilityCoversWindowAndPage) {
  const std::string panel = "https://" + std::string(kPanelHost);
  const std::string backoffice = "https://" + std::string(kBackofficeHost);
  const std::set<std::string> all = {"notify",
                                     "open_outside",
                                     "set_badge",
                                     std::string(kPrintCommand),
                                     std::string(kStartDraggingCommand),
                                     std::string(kToggleMaximizeCommand)};
  const std::set<std::string> title_bar = {std::string(kStartDraggingCommand),
                                           std::string(kToggleMaximizeCommand)};
  const std::set<std::string> none;
  struct Case {
    std::string window;
    std::string page;
    bool top_level;
    const std::set<std::string>& admitted;
  };
  const Case cases[] = {
      {"main", panel + "/panel", true, all},
      {"main", panel + "/", true, all},
      {"main", panel, true, all},
      {"main", panel + "/faturas/2024?mes=3&x=%20#topo", true, all},
      {"main", panel + "/panel#", true, all},
      {"main", panel + ":443/panel", true, all},  // the default port is no port
      {"main", "HTTPS://" + std::string(kPanelHost) + "/PANEL", true, all},
      {"main", "http://" + std::string(kPanelHost) + "/panel", true, none},
      {"main", "https://" + std::string(kPanelHost) + ":8443/panel", true, none},
      {"main", "https://www." + std::string(kPanelHost) + "/panel", true, none},
      {"main", "https://" + std::string(kPanelHost) + ".evil.test/panel", true, none},
      {"main", "https://other.test/panel", true, none},
      {"main", backoffice + "/", true, none},
      {"main", "about:blank", true, none},
      {"main", panel + "/panel", false, none},  // a frame inside the panel page
      {"backoffice", backoffice + "/clientes?id=1", true, title_bar},
      {"backoffice", backoffice + "/", false, none},
      {"backoffice", panel + "/panel", true, none},
      {"popup-0", panel + "/panel", true, none},
      {"popup-1", backoffice + "/", true, none},
      {"Main", panel + "/panel", true, none},
  };
  std::set<std::string> commands = all;
  commands.insert({"Notify", "print", "unknown_command", ""});
  const shell::PermissionTable table = permission_table();
  for (const Case& c : cases) {
    std::optional<url::Url> page = url::parse(c.page);
    ASSERT_TRUE(page) << c.page;
    for (const std::string& command : commands) {
      shell::PageCall call{.command = command,
                           .arguments_json = "{}",
                           .window_label = c.window,
                           .webview_label = c.window,
                           .page = *page,
                           .committed_page = *page,
                           .top_level = c.top_level};
      shell::Status admitted = shell::admit_page_call(table, call);
      EXPECT_EQ(admitted.has_value(), c.admitted.contains(command))
          << command << " from " << c.window << " at " << c.page << (c.top_level ? "" : " (frame)");
      if (!admitted) {
        EXPECT_EQ(admitted.error().text, shell::refusal_text(command));
      }
    }
  }
}

}  // namespace
}  // namespace pravela::config
