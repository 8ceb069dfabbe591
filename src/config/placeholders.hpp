// Page scripts are stored with placeholders (__NAME__) that are filled in once at setup.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace pravela::config {

using Placeholder = std::pair<std::string_view, std::string_view>;  // token, value

// Applies the pairs in order; each replaces every non-overlapping occurrence of its token,
// scanning left to right, in the text the previous pair produced. Values go in verbatim.
std::string substitute_placeholders(std::string text, std::span<const Placeholder> pairs);

}  // namespace pravela::config
