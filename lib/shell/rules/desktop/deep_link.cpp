/*
 * Picks a link out of the program's arguments and writes a list of links as JSON text. An argument
 * counts when it stands alone, parses as a URL and has one of the given schemes.
 */
#include "pravela/shell/rules/desktop/deep_link.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pravela::shell {

std::optional<url::Url> recognise_deep_link(std::span<const std::string> argv,
                                            std::span<const std::string> schemes) {
  // The first entry is the program itself, so a size of two means exactly one argument.
  if (argv.size() != 2) return std::nullopt;
  std::optional<url::Url> link = url::parse(argv[1]);
  if (!link) return std::nullopt;
  // The parser lowers the scheme; the configured schemes are written in lower case.
  bool known = std::ranges::find(schemes, link->scheme()) != schemes.end();
  if (!known) return std::nullopt;
  return link;
}

std::string deep_link_announcement(const std::vector<url::Url>& urls) {
  nlohmann::json array = nlohmann::json::array();
  for (const url::Url& link : urls) array.push_back(link.href());
  return array.dump();
}

}  // namespace pravela::shell
