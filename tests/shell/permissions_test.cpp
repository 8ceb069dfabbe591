// The admission check's own rules, on small tables made here; the table of this program is
// tested with the configuration.
#include <gtest/gtest.h>

#include "pravela/shell/plumbing/permissions.hpp"

namespace pravela::shell {
namespace {

CommandGrant grant(std::string window, std::string_view pattern, bool local = false) {
  return CommandGrant{.window = window,
                      .webview = window,
                      .local = local,
                      .page = *url::UrlPattern::parse(pattern)};
}

bool admits(const PermissionTable& table, std::string_view command, std::string_view window,
            std::string_view page, bool top_level = true) {
  url::Url address = *url::parse(page);
  return admit(table, command,
               Caller{.window_label = window,
                      .webview_label = window,
                      .page = address,
                      .top_level = top_level});
}

TEST(LabelMatches, ExactLabelsAndWildcards) {
  struct Case {
    std::string_view pattern;
    std::string_view label;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "", false},
      {"*", "", true},
      {"*", "anything", true},
      {"popup-*", "popup-0", true},
      {"popup-*", "popup-", true},
      {"popup-*", "popup", false},
      {"*-0", "popup-0", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYc-", false},
      {"", "", true},
      {"", "main", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(label_matches(c.pattern, c.label), c.matches) << c.pattern << " ~ " << c.label;
  }
}

TEST(Admit, NeedsAMatchingGrantForTheCommandWindowAndPage) {
  PermissionTable table;
  table.allowed["notify"] = {grant("backoffice", "https://b.test/*"),
                             grant("main", "https://a.test/*")};
  EXPECT_TRUE(admits(table, "notify", "main", "https://a.test/x"));
  EXPECT_TRUE(admits(table, "notify", "backoffice", "https://b.test/"));
  // Window and page must match the same grant.
  EXPECT_FALSE(admits(table, "notify", "main", "https://b.test/"));
  EXPECT_FALSE(admits(table, "notify", "backoffice", "https://a.test/x"));
  // A command with no grants at all, and a name that differs only in case.
  EXPECT_FALSE(admits(table, "set_badge", "main", "https://a.test/x"));
  EXPECT_FALSE(admits(table, "Notify", "main", "https://a.test/x"));
}

TEST(Admit, RefusesFramesWhateverTheirOrigin) {
  PermissionTable table;
  table.allowed["notify"] = {grant("main", "https://a.test/*")};
  EXPECT_FALSE(admits(table, "notify", "main", "https://a.test/x", /*top_level=*/false));
}

TEST(Admit, DenialsWinOverGrants) {
  PermissionTable table;
  table.allowed["notify"] = {grant("*", "https://a.test/*")};
  table.denied["notify"] = {grant("backoffice", "https://a.test/*")};
  EXPECT_TRUE(admits(table, "notify", "main", "https://a.test/"));
  EXPECT_FALSE(admits(table, "notify", "backoffice", "https://a.test/"));
}

TEST(Admit, LocalGrantsCoverNoRemotePage) {
  PermissionTable table;
  table.allowed["notify"] = {grant("main", "https://a.test/*", /*local=*/true)};
  EXPECT_FALSE(admits(table, "notify", "main", "https://a.test/"));
}

TEST(Admit, ChecksTheWebViewLabelToo) {
  PermissionTable table;
  CommandGrant only_main_view = grant("*", "https://a.test/*");
  only_main_view.webview = "main";
  table.allowed["notify"] = {only_main_view};
  url::Url page = *url::parse("https://a.test/");
  EXPECT_TRUE(
      admit(table, "notify",
            Caller{.window_label = "w", .webview_label = "main", .page = page, .top_level = true}));
  EXPECT_FALSE(admit(
      table, "notify",
      Caller{.window_label = "w", .webview_label = "other", .page = page, .top_level = true}));
}

TEST(RefusalText, NamesTheCommand) {
  EXPECT_NE(refusal_text("open_outside").find("open_outside"), std::string::npos);
}

}  // namespace
}  // namespace pravela::shell
