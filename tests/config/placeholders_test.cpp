#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/placeholders.hpp"

namespace {

using pravela::config::fill_embedded_script;
using pravela::config::Placeholder;
using pravela::config::substitute_placeholders;

TEST(Placeholders, Substitution) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Placeholder> pairs;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"every occurrence, comments included",
       "const a = '__X__'; // __X__ again\n__X__",
       {{"__X__", "v"}},
       "const a = 'v'; // v again\nv"},
      {"values are verbatim, bare or quoted",
       "version: '__V__', count: __N__",
       {{"__V__", "0.3.3"}, {"__N__", "42"}},
       "version: '0.3.3', count: 42"},
      {"a later pair sees what an earlier one produced",
       "__A__",
       {{"__A__", "__B__"}, {"__B__", "done"}},
       "done"},
      {"an earlier pair does not see what a later one produces",
       "__B__ __A__",
       {{"__B__", "b"}, {"__A__", "__B__"}},
       "b __B__"},
      {"left to right over non-overlapping occurrences",
       "____X____",
       {{"__X__", "y"}, {"____", "z"}},
       "__y__"},
      {"overlapping candidates match from the left", "aaaa", {{"aa", "b"}}, "bb"},
      {"a value is not rescanned by its own pair",
       "__X__",
       {{"__X__", "__X____X__"}},
       "__X____X__"},
      {"text without tokens is unchanged", "plain text", {{"__X__", "v"}}, "plain text"},
      {"an empty value removes the token", "a__X__b", {{"__X__", ""}}, "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(substitute_placeholders(c.text, c.pairs), c.expected) << c.name;
  }
}

TEST(Placeholders, EmbeddedScriptIsFilledOrItsAbsenceNamed) {
  const std::vector<Placeholder> pairs = {{"__ORIGIN__", "https://panel.test"}};
  auto filled = fill_embedded_script("scripts/titlebar.js", pairs);
  ASSERT_TRUE(filled) << filled.error().text;
  EXPECT_NE(filled->find("'https://panel.test'"), std::string::npos);
  EXPECT_EQ(filled->find("__ORIGIN__"), std::string::npos);

  auto missing = fill_embedded_script("scripts/absent.js", pairs);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "missing embedded resource scripts/absent.js");
}

}  // namespace
