#include "web/spell_checking.hpp"

#include <string>
#include <vector>

#include "pravela/shell/spelling.hpp"

namespace pravela::shell::gtk {

void enable_spell_checking(WebKitWebContext* context) {
  std::vector<std::string> names(kSpellingLanguages.begin(), kSpellingLanguages.end());
  std::vector<const gchar*> languages;
  for (const std::string& name : names) languages.push_back(name.c_str());
  languages.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, languages.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace pravela::shell::gtk
