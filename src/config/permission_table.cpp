#include "config/permission_table.hpp"

#include <string>

namespace pravela::config::detail {
namespace {

void add_grants(shell::PermissionTable::Grants& grants, std::span<const GrantSource> sources) {
  for (const GrantSource& source : sources) {
    std::optional<url::UrlPattern> page = url::UrlPattern::parse(source.page);
    // The compiler refused every pattern that does not parse, so this cannot happen; were it
    // to, the grant is left out and its calls are refused rather than allowed.
    if (!page) continue;
    grants[std::string(source.command)].push_back(shell::CommandGrant{
        .window = std::string(source.window),
        .webview = std::string(source.webview),
        .local = source.local,
        .page = std::move(*page),
    });
  }
}

}  // namespace

shell::PermissionTable assemble_permission_table(std::span<const GrantSource> allowed,
                                                 std::span<const GrantSource> denied) {
  shell::PermissionTable table;
  add_grants(table.allowed, allowed);
  add_grants(table.denied, denied);
  return table;
}

}  // namespace pravela::config::detail
