// Which dictionaries the engine's spell checker loads. The program's users write Brazilian
// Portuguese; other languages turn up in the panel's data or the user's own setting.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pravela::shell {

// The dictionaries to load, by their names among the installed ones ("pt_BR", "en_US"...):
// Brazilian Portuguese always, then the language of the user's locale ("en_US.UTF-8"), then the
// language the panel's document declares ("en", "es-AR"). A language without a dictionary for
// its region takes an installed one of the same language; a language with none is left out;
// each dictionary comes once, in that order. Loading a dictionary costs memory for the whole run,
// so nothing else is loaded.
std::vector<std::string> spelling_dictionaries(std::string_view locale,
                                               std::string_view page_language,
                                               std::span<const std::string> installed);

}  // namespace pravela::shell
