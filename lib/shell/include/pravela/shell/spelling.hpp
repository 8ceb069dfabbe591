// The languages the engine's spell checker is given: the program's users write Brazilian
// Portuguese, and English turns up in the panel's data. A language whose dictionary is not
// installed is left out by the back-end.
#pragma once

#include <array>
#include <string_view>

namespace pravela::shell {

inline constexpr std::array<std::string_view, 2> kSpellingLanguages{"pt_BR", "en_US"};

}  // namespace pravela::shell
