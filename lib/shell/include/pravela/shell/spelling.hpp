// The languages the engine's spell checker is given: the program's users write Brazilian
// Portuguese, and English turns up in the panel's data. A language whose dictionary is not
// installed is left out by the back-end.
#pragma once

#include <array>
#include <chrono>
#include <string_view>

namespace pravela::shell {

inline constexpr std::array<std::string_view, 2> kSpellingLanguages{"pt_BR", "en_US"};

// Loading the dictionaries takes the UI thread for about half a second (pt_BR alone is 4.5 MB),
// and a busy UI thread holds back the page's first frames. So the checker starts this long after
// the first page has loaded, when the panel has drawn its data and nobody has typed yet.
inline constexpr std::chrono::seconds kSpellingStartDelay{2};

}  // namespace pravela::shell
