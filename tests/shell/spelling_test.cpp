// Which spelling dictionaries are loaded: few, since each one stays in memory for the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pravela/shell/rules/page/spelling.hpp"

namespace pravela::shell {
namespace {

// Chooses spelling dictionaries from the desktop's locale, the page's language and the installed
// list. Brazilian Portuguese comes first in every row, even when nothing is installed, and a
// language that leads to it again adds no second entry. For the others an exact region wins, then
// the bare language, then another region: es_AR finds es_AR, es_MX falls back to es, and en_IE
// takes en_AU, the first English one listed.
TEST(Spelling, BrazilianPortugueseThenTheLocalesAndThePanelsLanguagesAmongTheInstalled) {
  const std::vector<std::string> usual{"en_US", "pt_BR"};
  const std::vector<std::string> none;
  const std::vector<std::string> many{"de_DE", "en_AU", "en_GB", "es", "es_AR", "pt_BR", "pt_PT"};
  struct Case {
    const char* name;
    const char* locale;
    const char* page;
    // A reference, so the rows share the three lists above, which must outlive the table.
    const std::vector<std::string>& installed;
    std::vector<std::string> chosen;
  };
  const Case cases[] = {
      {"a Brazilian desktop, a Brazilian panel", "pt_BR.UTF-8", "pt-BR", usual, {"pt_BR"}},
      {"an American desktop", "en_US.UTF-8", "pt-BR", usual, {"pt_BR", "en_US"}},
      {"a panel in English", "pt_BR.UTF-8", "en", usual, {"pt_BR", "en_US"}},
      {"both English", "en_US.utf8", "en-US", usual, {"pt_BR", "en_US"}},
      {"the C locale", "C.UTF-8", "", usual, {"pt_BR"}},
      {"POSIX", "POSIX", "pt-BR", usual, {"pt_BR"}},
      {"nothing said", "", "", usual, {"pt_BR"}},
      {"not installed", "de_DE.UTF-8", "fr", usual, {"pt_BR"}},
      {"another region of the language", "en_IE.UTF-8", "", many, {"pt_BR", "en_AU"}},
      {"the bare language", "es_MX.UTF-8", "", many, {"pt_BR", "es"}},
      {"the exact region first", "es_AR.UTF-8", "", many, {"pt_BR", "es_AR"}},
      {"a modifier", "de_DE.UTF-8@euro", "", many, {"pt_BR", "de_DE"}},
      {"the page's spelling in any case", "pt_BR.UTF-8", "EN-gb", many, {"pt_BR", "en_GB"}},
      {"a script subtag", "pt_BR.UTF-8", "es-419", many, {"pt_BR", "es"}},
      {"European Portuguese", "pt_PT.UTF-8", "", many, {"pt_BR", "pt_PT"}},
      {"a malformed tag", "e$_US", "<script>", usual, {"pt_BR"}},
      {"nothing installed", "en_US.UTF-8", "en", none, {"pt_BR"}},
  };
  // Encoding, modifier and letter case do not count: "EN-gb" finds en_GB. C, POSIX, empty and
  // malformed values add nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(spelling_dictionaries(c.locale, c.page, c.installed), c.chosen) << c.name;
  }
}

}  // namespace
}  // namespace pravela::shell
