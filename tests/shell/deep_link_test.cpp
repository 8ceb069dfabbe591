/*
 * Checks how a deep link is picked out of a command line and how links are written for
 * announcement. Recognition takes the whole argument list with the configured schemes and gives a
 * parsed URL or nothing. The announcement turns parsed URLs into the text of a JSON array, in the
 * order given.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pravela/shell/rules/desktop/deep_link.hpp"

namespace pravela::shell {
namespace {

TEST(RecogniseDeepLink, OneArgumentOfAConfiguredSchemeAfterTheProgramPath) {
  const std::vector<std::string> schemes = {"pravela"};
  struct Case {
    std::vector<std::string> argv;
    std::optional<std::string> href;
  };
  // Exactly one argument may follow the program path. Spaces around it are trimmed, and the scheme
  // must match whole, so "pravelax" is refused.
  const Case cases[] = {
      {{"/usr/bin/pravela-desktop", "pravela://panel/a?x=1"}, "pravela://panel/a?x=1"},
      {{"p", "PRAVELA://panel/"}, "pravela://panel/"},  // the parser lowers the scheme
      {{"p", "  pravela://panel  "}, "pravela://panel"},
      {{"p"}, std::nullopt},
      {{}, std::nullopt},
      {{"p", "pravela://panel/a", "--extra"}, std::nullopt},
      {{"p", "https://pravela.test/panel"}, std::nullopt},
      {{"p", "pravelax://panel"}, std::nullopt},
      {{"p", "panel/a"}, std::nullopt},  // relative: no base to resolve it against
      {{"p", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<url::Url> link = recognise_deep_link(c.argv, schemes);
    ASSERT_EQ(link.has_value(), c.href.has_value()) << (c.argv.size() > 1 ? c.argv[1] : "");
    if (link) {
      EXPECT_EQ(link->href(), *c.href);
    }
  }
}

TEST(DeepLinkAnnouncement, IsAJsonArrayOfTheSerializations) {
  std::vector<url::Url> urls = {*url::parse("pravela://panel/a b"),
                                *url::parse("pravela://panel/\"")};
  // Parsed back before comparing, so the test does not depend on how the quote is escaped.
  nlohmann::json payload = nlohmann::json::parse(deep_link_announcement(urls));
  ASSERT_TRUE(payload.is_array());
  ASSERT_EQ(payload.size(), 2U);
  EXPECT_EQ(payload[0], urls[0].href());
  EXPECT_EQ(payload[1], urls[1].href());
  EXPECT_EQ(deep_link_announcement({}), "[]");
}

}  // namespace
}  // namespace pravela::shell
