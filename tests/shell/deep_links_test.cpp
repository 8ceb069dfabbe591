// The deep-link component: the launch URLs of this process, and the announcement of each deep
// link a later launch forwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pravela/shell/plumbing/deep_links.hpp"
#include "pravela/shell/fake/fake_shell.hpp"

namespace pravela::shell {
namespace {

using fake::FakeApp;

std::vector<std::string> hrefs(const std::vector<url::Url>& urls) {
  std::vector<std::string> out;
  for (const url::Url& url : urls) out.push_back(url.href());
  return out;
}

TEST(DeepLinks, TheOwnCommandLineGivesTheLaunchUrlsWhateverTheSchemesCase) {
  struct Case {
    std::vector<std::string> schemes;
    std::vector<std::string> argv;
    std::vector<std::string> launch_urls;
  };
  const Case cases[] = {
      {{"pravela"}, {"p", "pravela://panel/a"}, {"pravela://panel/a"}},
      // The URL parser lowers the scheme it reads; a configured scheme is compared the same way.
      {{"Pravela"}, {"p", "PRAVELA://panel/a"}, {"pravela://panel/a"}},
      {{"other", "PRAVELA"}, {"p", "pravela://panel/a"}, {"pravela://panel/a"}},
      {{"pravela"}, {"p"}, {}},
      {{"pravela"}, {"p", "https://pravela.test/"}, {}},
      {{}, {"p", "pravela://panel/a"}, {}},
  };
  for (const Case& c : cases) {
    DeepLinks links(c.schemes, c.argv);
    EXPECT_EQ(hrefs(links.launch_urls()), c.launch_urls) << c.argv.back();
  }
}

TEST(DeepLinks, AForwardedDeepLinkIsAnnouncedToEverySubscriberAsAOneEntryArray) {
  FakeApp app;
  DeepLinks links({"pravela"}, {"p"});
  std::vector<std::string> first;
  std::vector<std::string> second;
  links.subscribe([&](App& heard_by, std::string_view payload) {
    EXPECT_EQ(&heard_by, &app);
    first.emplace_back(payload);
  });
  links.subscribe(nullptr);  // an empty handler is passed over
  links.subscribe([&](App&, std::string_view payload) { second.emplace_back(payload); });

  EXPECT_TRUE(links.handle_command_line(app, {"p", "PRAVELA://panel/b c"}));
  EXPECT_EQ(first, std::vector<std::string>{R"(["pravela://panel/b%20c"])"});
  EXPECT_EQ(second, first);

  // A command line that is no deep link is not announced, and says so.
  EXPECT_FALSE(links.handle_command_line(app, {"p", "pravela://panel/b", "--extra"}));
  EXPECT_FALSE(links.handle_command_line(app, {"p", "https://pravela.test/"}));
  EXPECT_EQ(first.size(), 1U);
}

TEST(DeepLinks, AHandlerMaySubscribeAnotherWhichHearsFromTheNextLinkOn) {
  FakeApp app;
  DeepLinks links({"pravela"}, {"p"});
  std::vector<std::string> late;
  int subscribed = 0;
  links.subscribe([&](App&, std::string_view) {
    if (subscribed++ > 0) return;
    links.subscribe([&](App&, std::string_view payload) { late.emplace_back(payload); });
  });
  EXPECT_TRUE(links.handle_command_line(app, {"p", "pravela://panel/1"}));
  EXPECT_TRUE(late.empty());
  EXPECT_TRUE(links.handle_command_line(app, {"p", "pravela://panel/2"}));
  EXPECT_EQ(late, std::vector<std::string>{R"(["pravela://panel/2"])"});
}

}  // namespace
}  // namespace pravela::shell
