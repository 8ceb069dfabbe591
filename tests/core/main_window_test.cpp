#include "core/main_window.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "core/program_fixture.hpp"

namespace pravela::core {
namespace {

using shell::fake::FakeApp;
using MainWindow = testing::Program;

// A page script as stored in the checkout, with the sample build's values written in by hand:
// the test's own view of what the program must fill in, so a wrong origin or a placeholder
// left behind shows.
std::string expected_script(const std::string& name) {
  std::ifstream file(std::string(PRAVELA_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(file.good() || file.eof()) << "cannot read " << name;
  const std::map<std::string, std::string> values = {
      {"__PANEL_ORIGIN__", "https://pravela.test"},
      {"__BACKOFFICE_ORIGIN__", "https://backoffice.pravela.test"},
      {"__APP_VERSION__", PRAVELA_PROJECT_VERSION},
      {"__ORIGIN__", "https://pravela.test"},
      {"__TITLEBAR_AREA_X__", "0"},
      {"__TITLEBAR_AREA_HEIGHT__", "0"},
  };
  const std::regex placeholder("__[A-Z_]+__");
  std::string filled;
  std::sregex_iterator end;
  std::size_t done = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder); it != end; ++it) {
    auto value = values.find(it->str());
    if (value == values.end()) {
      ADD_FAILURE() << name << " has a placeholder this test does not know: " << it->str();
      continue;
    }
    filled.append(text, done, static_cast<std::size_t>(it->position()) - done);
    filled += value->second;
    done = static_cast<std::size_t>(it->position() + it->length());
  }
  filled.append(text, done);
  return filled;
}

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

  // The bridge script, then the title-bar script for the panel origin, each as the file in
  // scripts/ reads with this build's values in place.
  EXPECT_EQ(spec.document_start_scripts,
            (std::vector<std::string>{expected_script("scripts/bridge.js"),
                                      expected_script("scripts/titlebar.js")}));
}

struct StartCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* first_page;
};

void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.name;
}

class MainWindowStart : public MainWindow, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MainWindowStart, OpensTheDeepLinkTargetOrThePanel) {
  const StartCase& c = GetParam();
  ASSERT_EQ(start(c.arguments), FakeApp::kStillRunning);
  ASSERT_NE(app().window("main"), nullptr);
  EXPECT_EQ(app().window("main")->url.href(), c.first_page);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, MainWindowStart,
    ::testing::Values(
        StartCase{"NoArgument", {}, "https://pravela.test/panel"},
        StartCase{"PanelPage", {"pravela://panel/a"}, "https://pravela.test/panel/a"},
        StartCase{"QueryKeptFragmentDropped",
                  {"pravela://panel/a/b?x=1#y"},
                  "https://pravela.test/panel/a/b?x=1"},
        StartCase{"PanelRoot", {"pravela://panel"}, "https://pravela.test/panel"},
        // Links that lead nowhere, or a command line that is no deep link, give the panel.
        StartCase{"OtherHost", {"pravela://other/a"}, "https://pravela.test/panel"},
        StartCase{"EscapingPath", {"pravela://panel/..\\x"}, "https://pravela.test/panel"},
        StartCase{"ExtraArgument", {"pravela://panel/a", "--extra"}, "https://pravela.test/panel"},
        StartCase{"WebAddress", {"https://pravela.test/panel/x"}, "https://pravela.test/panel"},
        StartCase{"NotAnAddress", {"not a url"}, "https://pravela.test/panel"}),
    [](const ::testing::TestParamInfo<StartCase>& row) { return std::string(row.param.name); });

TEST_F(MainWindow, AFailingDeepLinkComponentMeansThePanel) {
  app().fail("app.launch_urls", "unreadable");
  ASSERT_EQ(start({"pravela://panel/a"}), FakeApp::kStillRunning);
  EXPECT_EQ(app().window("main")->url.href(), "https://pravela.test/panel");
}

}  // namespace
}  // namespace pravela::core
