#include "navigation/link_classification.hpp"

#include <algorithm>
#include <string>

#include "config/outside_address.hpp"
#include "pravela/config/config.hpp"

namespace pravela::navigation {
namespace {

bool is_navigation(LinkRules rules) {
  return rules == LinkRules::MainNavigation || rules == LinkRules::BackofficeNavigation;
}

bool is_main(LinkRules rules) {
  return rules == LinkRules::MainNavigation || rules == LinkRules::MainNewWindow;
}

// Web addresses by origin. The rows of each rule set are tried in order.
LinkKind classify_web(LinkRules rules, const url::Url& target, const config::SiteAddresses& sites) {
  const url::Origin origin = target.origin();
  const bool backoffice = origin == sites.backoffice_origin;
  if (is_main(rules)) {
    if (backoffice) return LinkKind::ToBackoffice;
    // The main window's page may navigate anywhere else; its new windows stay popups only for
    // the panel's own pages and the sites whose sign-in and sharing windows need an opener.
    if (rules == LinkRules::MainNavigation) return LinkKind::Here;
    if (origin == sites.panel_origin || is_popup_site(target)) return LinkKind::Here;
    return LinkKind::Outside;
  }
  if (backoffice) return LinkKind::Here;
  if (origin == sites.panel_origin) return LinkKind::ToMain;
  return LinkKind::Outside;
}

}  // namespace

LinkKind classify_link(LinkRules rules, const url::Url& target,
                       const config::SiteAddresses& sites) {
  const std::string scheme = target.scheme();
  if (scheme == "blob" || scheme == "about") return LinkKind::Here;
  // A data: document opened as a navigation is the engine's to refuse; as a new window it has
  // no origin worth a popup.
  if (scheme == "data" && is_navigation(rules)) return LinkKind::Here;
  if (scheme == "http" || scheme == "https") return classify_web(rules, target, sites);
  if (is_outside_scheme(scheme)) {
    return config::asks_for_local_files(target) ? LinkKind::Blocked : LinkKind::Outside;
  }
  return LinkKind::Blocked;
}

bool is_outside_scheme(std::string_view scheme) {
  return std::ranges::find(config::kOutsideSchemes, scheme) != config::kOutsideSchemes.end();
}

bool is_popup_site(const url::Url& target) {
  if (!target.has_host()) return false;
  const std::string host = target.hostname();
  for (std::string_view site : config::kPopupSites) {
    if (host == site) return true;
    if (host.size() > site.size() && host.ends_with(site) &&
        host[host.size() - site.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

}  // namespace pravela::navigation
