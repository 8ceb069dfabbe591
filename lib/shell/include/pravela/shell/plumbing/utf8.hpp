// Well-formed UTF-8, as the shell's texts must be before they reach the desktop.
#pragma once

#include <cstddef>
#include <string_view>

namespace pravela::shell {

// The length of the well-formed UTF-8 sequence `text` starts with, or 0 (an empty text, overlong
// forms, surrogates and code points past U+10FFFF are not well-formed).
std::size_t utf8_sequence_length(std::string_view text);

bool is_utf8(std::string_view text);

}  // namespace pravela::shell
