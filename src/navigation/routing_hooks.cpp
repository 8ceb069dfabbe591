#include "navigation/routing_hooks.hpp"

#include <memory>
#include <utility>

#include "navigation/backoffice_window.hpp"
#include "navigation/popup_windows.hpp"
#include "navigation/window_opening.hpp"

namespace pravela::navigation {
namespace {

// Sends the address where its kind says, without waiting for anything. Only an address that
// belongs Here proceeds; every other navigation or request is cancelled.
shell::NavigationAnswer route_by_kind(shell::App& app, LinkKind kind, const url::Url& target,
                                      const config::SiteAddresses& sites) {
  switch (kind) {
    case LinkKind::Here:
      return shell::NavigationAnswer::Proceed;
    case LinkKind::ToBackoffice:
      app.spawn([&app, target, sites] { open_in_backoffice(app, target, sites); });
      return shell::NavigationAnswer::Cancel;
    case LinkKind::ToMain:
      app.spawn(
          [&app, target, panel_url = sites.panel_url] { open_in_main(app, target, panel_url); });
      return shell::NavigationAnswer::Cancel;
    case LinkKind::Outside:
      // The normalized address, not the page's text: what the handler gets is what was judged.
      shell::ignore(app.open_with_default_handler(target.href()));
      return shell::NavigationAnswer::Cancel;
    case LinkKind::Blocked:
      return shell::NavigationAnswer::Cancel;
  }
  return shell::NavigationAnswer::Cancel;
}

}  // namespace

shell::NavigationHook navigation_hook(shell::App& app, LinkRules rules,
                                      config::SiteAddresses sites) {
  return [&app, rules, sites = std::move(sites)](const url::Url& target) {
    LinkKind kind = classify_link(rules, target, sites);
    return route_by_kind(app, kind, target, sites);
  };
}

shell::NewWindowHook new_window_hook(shell::App& app, LinkRules rules,
                                     config::SiteAddresses sites) {
  return [&app, rules, sites = std::move(sites)](const url::Url& target,
                                                 const shell::NewWindowFeatures& features) {
    // Denied before routing: not even the default browser hears of it.
    if (!may_open_window(features, sites)) return shell::NewWindowAnswer::deny();
    LinkKind kind = classify_link(rules, target, sites);
    if (route_by_kind(app, kind, target, sites) == shell::NavigationAnswer::Cancel) {
      return shell::NewWindowAnswer::deny();
    }
    // The popup's own pages ask for windows through the same rules as its opener's.
    shell::Result<std::shared_ptr<shell::Window>> popup =
        open_popup(app, features, new_window_hook(app, rules, sites));
    // A popup that cannot be built leaves the page without a window, as a denial does.
    if (!popup) return shell::NewWindowAnswer::deny();
    return shell::NewWindowAnswer::serve(std::move(*popup));
  };
}

}  // namespace pravela::navigation
