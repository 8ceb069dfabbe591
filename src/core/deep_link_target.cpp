#include "core/deep_link_target.hpp"

#include <ranges>
#include <string>
#include <string_view>

#include "pravela/config/config.hpp"

namespace pravela::core {
namespace {

std::string_view trim_trailing_slashes(std::string_view text) {
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

std::string_view trim_leading_slashes(std::string_view text) {
  while (text.starts_with('/')) text.remove_prefix(1);
  return text;
}

bool is_deep_link(const url::Url& link) {
  // The host of a non-special URL keeps its case, so "PANEL" is not "panel" here on purpose.
  return link.scheme() == config::kAppScheme && link.has_host() &&
         link.hostname() == config::kDeepLinkHost && link.username().empty() &&
         link.password().empty() && !link.port_number().has_value();
}

std::optional<url::Url> target_of(const url::Url& link, const url::Url& panel_url,
                                  std::string_view base) {
  if (!is_deep_link(link)) return std::nullopt;
  std::string rest(trim_leading_slashes(link.pathname()));
  std::string path(base);
  if (!rest.empty()) path += "/" + rest;

  url::Url candidate = panel_url;
  if (!candidate.set_pathname(path)) return std::nullopt;
  // The search setter takes "" as "no query", so an empty query is written as a lone "?".
  (void)candidate.set_search(link.query() ? "?" + *link.query() : std::string());
  (void)candidate.set_hash("");

  // On the https panel URL a backslash separates segments too, so the joined path can climb
  // out of the panel's path even though the link's own dot segments were already resolved.
  std::string joined = candidate.pathname();
  bool inside = joined == base || joined.starts_with(std::string(base) + "/");
  if (!inside || !(candidate.origin() == panel_url.origin())) return std::nullopt;
  return candidate;
}

}  // namespace

std::optional<url::Url> deep_link_target(std::span<const url::Url> links,
                                         const url::Url& panel_url) {
  std::string base(trim_trailing_slashes(panel_url.pathname()));
  for (const url::Url& link : links | std::views::reverse) {
    if (std::optional<url::Url> target = target_of(link, panel_url, base)) return target;
  }
  return std::nullopt;
}

}  // namespace pravela::core
