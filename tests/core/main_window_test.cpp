#include "core/main_window.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/bridge_script.hpp"
#include "core/program_fixture.hpp"
#include "navigation/site_addresses.hpp"
#include "navigation/titlebar_script.hpp"

namespace pravela::core {
namespace {

using shell::fake::FakeApp;
using MainWindow = testing::Program;

TEST_F(MainWindow, IsBuiltWithItsFixedSettings) {
  ASSERT_EQ(start(), FakeApp::kStillRunning);
  shell::fake::FakeWindowState* main = app().window("main");
  ASSERT_NE(main, nullptr);
  const shell::WindowSpec& spec = main->spec;
  EXPECT_EQ(spec.title, "Pravela");
  EXPECT_EQ(spec.inner_size, (shell::LogicalSize{1280, 800}));
  EXPECT_EQ(spec.min_inner_size, (shell::LogicalSize{960, 600}));
  EXPECT_TRUE(spec.visible);
  EXPECT_FALSE(spec.shell_handles_dropped_files);
  EXPECT_FALSE(spec.position.has_value());  // the system (or the placement file) places it
  EXPECT_FALSE(spec.on_title);              // the title stays the product name
  EXPECT_TRUE(main->visible);
  EXPECT_TRUE(main->webview_visible);

  // The bridge script, then the title-bar script for the panel origin, both filled in.
  auto sites = navigation::site_addresses_from_config();
  ASSERT_TRUE(sites.has_value());
  auto bridge = fill_bridge_script(*sites);
  auto titlebar = navigation::prepare_titlebar_script(sites->panel_origin);
  ASSERT_TRUE(bridge.has_value() && titlebar.has_value());
  EXPECT_EQ(spec.document_start_scripts, (std::vector<std::string>{*bridge, *titlebar}));
  const std::regex placeholder("__[A-Z_]+__");
  for (const std::string& script : spec.document_start_scripts) {
    EXPECT_FALSE(std::regex_search(script, placeholder));
  }
}

struct StartCase {
  std::vector<std::string> arguments;
  const char* first_page;
};

TEST_F(MainWindow, StartsAtTheDeepLinkTargetOrThePanel) {
  const StartCase cases[] = {
      {{}, "https://pravela.test/panel"},
      {{"pravela://panel/a"}, "https://pravela.test/panel/a"},
      {{"pravela://panel/a/b?x=1#y"}, "https://pravela.test/panel/a/b?x=1"},
      {{"pravela://panel"}, "https://pravela.test/panel"},
      // Links that lead nowhere, or a command line that is no deep link, give the panel.
      {{"pravela://other/a"}, "https://pravela.test/panel"},
      {{"pravela://panel/..\\x"}, "https://pravela.test/panel"},
      {{"pravela://panel/a", "--extra"}, "https://pravela.test/panel"},
      {{"https://pravela.test/panel/x"}, "https://pravela.test/panel"},
      {{"not a url"}, "https://pravela.test/panel"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(no argument)" : c.arguments.front());
    reset();
    ASSERT_EQ(start(c.arguments), FakeApp::kStillRunning);
    ASSERT_NE(app().window("main"), nullptr);
    EXPECT_EQ(app().window("main")->url.href(), c.first_page);
  }
}

TEST_F(MainWindow, AFailingDeepLinkComponentMeansThePanel) {
  app().fail("app.launch_urls", "unreadable");
  ASSERT_EQ(start({"pravela://panel/a"}), FakeApp::kStillRunning);
  EXPECT_EQ(app().window("main")->url.href(), "https://pravela.test/panel");
}

}  // namespace
}  // namespace pravela::core
