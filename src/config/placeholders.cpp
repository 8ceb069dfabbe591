/*
 * Fills tokens in a stored script by plain text replacement, one full pass over the text for each
 * pair. A token that no pair names stays in the result without an error.
 */
#include "config/placeholders.hpp"

#include <optional>

#include "pravela_resources.hpp"

namespace pravela::config {
namespace {

std::string replace_all(const std::string& text, std::string_view token, std::string_view value) {
  // An empty token would match everywhere; no stored script uses one, so leave the text alone.
  if (token.empty()) return text;
  // Builds a new string and searches only the source text, so a value that contains its own token
  // is not expanded again.
  std::string result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t found = text.find(token); found != std::string::npos;
       found = text.find(token, start)) {
    result.append(text, start, found - start);
    result.append(value);
    start = found + token.size();
  }
  result.append(text, start, std::string::npos);
  return result;
}

}  // namespace

// Order matters: with A to B followed by B to C, the text "A" ends up as "C".
std::string substitute_placeholders(std::string text, std::span<const Placeholder> pairs) {
  for (const auto& [token, value] : pairs) text = replace_all(text, token, value);
  return text;
}

shell::Result<std::string> fill_embedded_script(std::string_view resource,
                                                std::span<const Placeholder> pairs) {
  std::optional<std::span<const unsigned char>> stored = resources::find(resource);
  if (!stored) return shell::fail("missing embedded resource " + std::string(resource));
  return substitute_placeholders(std::string(stored->begin(), stored->end()), pairs);
}

}  // namespace pravela::config
