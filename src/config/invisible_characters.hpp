// Characters that show nothing: what a program that trims or skips "blanks" may drop from a
// name before it compares it, so a name hidden behind them must be found here too.
#pragma once

#include <string>
#include <string_view>

namespace pravela::config {

// `text` without its whitespace (ASCII and Unicode), control characters (C0, DEL, C1), NUL and
// the invisible format characters (zero-width spaces and joiners, direction marks, the byte
// order mark, the soft hyphen). A byte that is not valid UTF-8 is read as the Latin-1 character
// of that value, as a program that does not expect UTF-8 would read it.
std::string without_invisible_characters(std::string_view text);

}  // namespace pravela::config
