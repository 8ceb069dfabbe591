#include "core/deep_link_target.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pravela/url/url.hpp"

namespace pravela::core {
namespace {

url::Url parsed(const std::string& text) {
  std::optional<url::Url> url = url::parse(text);
  EXPECT_TRUE(url.has_value()) << text;
  return url.value_or(url::Url{});
}

std::optional<std::string> target_href(const std::vector<std::string>& links,
                                       const std::string& panel = "https://pravela.test/panel") {
  std::vector<url::Url> urls;
  for (const std::string& link : links) urls.push_back(parsed(link));
  std::optional<url::Url> target = deep_link_target(urls, parsed(panel));
  if (!target) return std::nullopt;
  return target->href();
}

struct Case {
  std::vector<std::string> links;
  std::optional<std::string> expected;
};

TEST(DeepLinkTarget, LinksAgainstThePanelUrl) {
  const std::optional<std::string> none;
  const Case cases[] = {
      // The panel itself, with or without a slash.
      {{"pravela://panel"}, "https://pravela.test/panel"},
      {{"pravela://panel/"}, "https://pravela.test/panel"},
      // Path and query come along, the fragment does not; an empty query stays empty.
      {{"pravela://panel/a/b?x=1#y"}, "https://pravela.test/panel/a/b?x=1"},
      {{"pravela://panel/a?"}, "https://pravela.test/panel/a?"},
      {{"pravela://panel/a#"}, "https://pravela.test/panel/a"},
      {{"pravela://panel/caf%C3%A9"}, "https://pravela.test/panel/caf%C3%A9"},
      // Leading slashes dropped; the link's own dot segments resolved before the join.
      {{"pravela://panel//a"}, "https://pravela.test/panel/a"},
      {{"pravela://panel///a//b"}, "https://pravela.test/panel/a//b"},
      {{"pravela://panel/../x"}, "https://pravela.test/panel/x"},
      {{"pravela://panel/%2e%2E/x"}, "https://pravela.test/panel/x"},
      {{"pravela://panel/a/../../../x"}, "https://pravela.test/panel/x"},
      // A backslash only separates segments once joined onto https: a climb out is refused,
      // a harmless one is kept.
      {{"pravela://panel/..\\x"}, none},
      {{"pravela://panel/a\\..\\..\\x"}, none},
      {{"pravela://panel/a\\b"}, "https://pravela.test/panel/a/b"},
      {{"pravela://panel/a\\..\\b"}, "https://pravela.test/panel/b"},
      // An encoded slash or backslash is no separator at all.
      {{"pravela://panel/..%2fx"}, "https://pravela.test/panel/..%2fx"},
      {{"pravela://panel/%2e%2e%5cx"}, "https://pravela.test/panel/%2e%2e%5cx"},
      // Only pravela://panel, exactly, without credentials or port.
      {{"pravela://PANEL/a"}, none},
      {{"pravela://other/a"}, none},
      {{"pravela://panel.evil/a"}, none},
      {{"pravela://panel:8080/a"}, none},
      {{"pravela://user@panel/a"}, none},
      {{"pravela://user:secret@panel/a"}, none},
      {{"pravela://:secret@panel/a"}, none},
      {{"pravela:panel/a"}, none},
      {{"pravela:/panel/a"}, none},
      {{"https://panel/a"}, none},
      {{"https://pravela.test/panel/a"}, none},
      // The scheme is compared after parsing, which lowercases it.
      {{"PRAVELA://panel/a"}, "https://pravela.test/panel/a"},
      // The last qualifying link wins; links that lead nowhere are passed over.
      {{"pravela://panel/a", "pravela://panel/b"}, "https://pravela.test/panel/b"},
      {{"pravela://panel/a", "pravela://other/b"}, "https://pravela.test/panel/a"},
      {{"pravela://panel/a", "pravela://panel/..\\b"}, "https://pravela.test/panel/a"},
      {{}, none},
  };
  for (const Case& c : cases) {
    std::string shown = c.links.empty() ? "(none)" : c.links.back();
    EXPECT_EQ(target_href(c.links), c.expected) << shown;
  }
}

TEST(DeepLinkTarget, OtherPanelPaths) {
  // The panel's own trailing slash does not double up, and a panel at the root still works.
  EXPECT_EQ(target_href({"pravela://panel"}, "https://pravela.test/panel/"),
            "https://pravela.test/panel");
  EXPECT_EQ(target_href({"pravela://panel/a"}, "https://pravela.test/panel/"),
            "https://pravela.test/panel/a");
  EXPECT_EQ(target_href({"pravela://panel"}, "https://pravela.test/"), "https://pravela.test/");
  EXPECT_EQ(target_href({"pravela://panel/a/b"}, "https://pravela.test/"),
            "https://pravela.test/a/b");
  // The panel URL's own query is replaced by the link's (or dropped).
  EXPECT_EQ(target_href({"pravela://panel/a"}, "https://pravela.test/panel?lang=pt#top"),
            "https://pravela.test/panel/a");
  EXPECT_EQ(target_href({"pravela://panel/a?b=1"}, "https://pravela.test:8443/panel"),
            "https://pravela.test:8443/panel/a?b=1");
}

}  // namespace
}  // namespace pravela::core
