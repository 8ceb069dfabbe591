// Input clean-up before the parser runs: the Standard's stripping and the repair of byte
// strings that are not UTF-8 (the Standard's input is always a sequence of scalar values).
#pragma once

#include <string>
#include <string_view>

namespace pravela::url::detail {

// Leading and trailing C0 controls and spaces removed.
std::string_view trim_c0_control_or_space(std::string_view input);

// True when the input holds a tab or newline or is not well-formed UTF-8.
bool needs_cleaning(std::string_view input);

// Tabs and newlines removed; each ill-formed UTF-8 sequence replaced by U+FFFD.
std::string clean_input(std::string_view input);

}  // namespace pravela::url::detail
