// Page scripts are stored with placeholders (__NAME__) that are filled in once at setup.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "pravela/shell/error.hpp"

namespace pravela::config {

using Placeholder = std::pair<std::string_view, std::string_view>;  // token, value

// Applies the pairs in order; each replaces every non-overlapping occurrence of its token,
// scanning left to right, in the text the previous pair produced. Values go in verbatim.
std::string substitute_placeholders(std::string text, std::span<const Placeholder> pairs);

// The page script embedded under `resource` (its path in the source tree, "scripts/bridge.js")
// with the pairs applied; an error names a resource this build does not carry.
shell::Result<std::string> fill_embedded_script(std::string_view resource,
                                                std::span<const Placeholder> pairs);

}  // namespace pravela::config
