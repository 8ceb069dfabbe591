/*
 * Announces deep links to the running program and checks where the main window goes. The tests
 * begin with the program already started on the fake shell and its main window at the panel. A
 * payload is text meant to hold a JSON array of links; it goes in through the fake application,
 * and the result is read from the window's recorded URL, visibility, focus and call log.
 */
#include "core/deep_links.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/program_fixture.hpp"

namespace pravela::core {
namespace {

class DeepLinkAnnouncements : public testing::Program {
 protected:
  void SetUp() override { ASSERT_EQ(start(), shell::fake::FakeApp::kStillRunning); }

  std::string main_url() { return app().window("main")->url.href(); }
};

struct AnnouncedCase {
  const char* name;
  const char* payload;
  const char* expected_url;
};

void PrintTo(const AnnouncedCase& c, std::ostream* out) {
  *out << c.name;
}

class AnnouncedTarget : public DeepLinkAnnouncements,
                        public ::testing::WithParamInterface<AnnouncedCase> {};

// The window is hidden first, so a visible window at the end proves that the announcement brought
// it back.
TEST_P(AnnouncedTarget, LoadsInTheMainWindowWhichComesForward) {
  const AnnouncedCase& c = GetParam();
  app().window("main")->visible = false;  // closed by the user earlier
  app().clear_calls();
  app().announce_deep_links(c.payload);
  EXPECT_EQ(main_url(), c.expected_url);
  EXPECT_TRUE(app().window("main")->visible);
  EXPECT_TRUE(app().window("main")->focused);
}

INSTANTIATE_TEST_SUITE_P(
    Announcements, AnnouncedTarget,
    ::testing::Values(
        AnnouncedCase{"APanelPage", R"(["pravela://panel/a/b?x=1#y"])",
                      "https://pravela.test/panel/a/b?x=1"},
        AnnouncedCase{"ThePanelItselfLoadsAgain", R"(["pravela://panel"])",
                      "https://pravela.test/panel"},
        // One that leads nowhere is passed over.
        AnnouncedCase{"OfTwoQualifyingLinksTheLastCounts",
                      R"(["pravela://panel/first", "pravela://panel/second", "pravela://other/x"])",
                      "https://pravela.test/panel/second"}),
    [](const ::testing::TestParamInfo<AnnouncedCase>& row) { return std::string(row.param.name); });

TEST_F(DeepLinkAnnouncements, BadOrAimlessAnnouncementsChangeNothing) {
  const std::vector<const char*> payloads{
      "",
      "not json",
      R"("pravela://panel/a")",                 // not an array
      R"({"url": "pravela://panel/a"})",        // not an array
      R"(["pravela://panel/a", 5])",            // an entry that is not a string
      R"(["pravela://panel/a", "no scheme"])",  // an entry that is not a URL
      R"(["pravela://PANEL/a"])",               // no target
      R"(["pravela://panel:8080/a"])",          // no target
      R"(["pravela://panel/..\\x"])",           // would leave the panel's path
      R"([])",
  };
  // One program takes the payloads in turn, which works because none of them may move the window
  // off the panel.
  for (const char* payload : payloads) {
    SCOPED_TRACE(payload);
    app().clear_calls();
    app().announce_deep_links(payload);
    EXPECT_EQ(main_url(), "https://pravela.test/panel");
    EXPECT_TRUE(app().calls_on("main").empty());
  }
}

// Position and size are set by hand on the backoffice window alone, so finding 40, 50 and 1100 x
// 700 on the main window means they were carried over.
TEST_F(DeepLinkAnnouncements, TheMainWindowTakesTheVisibleBackofficeWindowsPlace) {
  shell::WindowSpec spec;
  spec.label = "backoffice";
  spec.initial_url = *url::parse("https://backoffice.pravela.test/clientes");
  ASSERT_TRUE(app().build_window(spec).has_value());
  app().window("backoffice")->position = {40, 50};
  app().window("backoffice")->inner_size = {1100, 700};
  app().window("main")->visible = false;

  app().announce_deep_links(R"(["pravela://panel/pedidos"])");

  EXPECT_EQ(main_url(), "https://pravela.test/panel/pedidos");
  EXPECT_TRUE(app().window("main")->visible);
  EXPECT_EQ(app().window("main")->position, (shell::PhysicalPosition{40, 50}));
  EXPECT_EQ(app().window("main")->inner_size, (shell::PhysicalSize{1100, 700}));
  EXPECT_FALSE(app().window("backoffice")->visible);
}

// The address stays at the panel because the navigation failed, yet the window must still show: a
// failed load does not end the handling of the announcement.
TEST_F(DeepLinkAnnouncements, AFailedNavigationStillBringsTheMainWindowForward) {
  app().window("main")->visible = false;
  app().fail("main.navigate", "the web view is gone");
  app().announce_deep_links(R"(["pravela://panel/a"])");
  EXPECT_EQ(main_url(), "https://pravela.test/panel");
  EXPECT_TRUE(app().window("main")->visible);
}

}  // namespace
}  // namespace pravela::core
