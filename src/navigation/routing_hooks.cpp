#include "navigation/routing_hooks.hpp"

#include <memory>
#include <utility>

#include "navigation/backoffice_window.hpp"
#include "navigation/popup_windows.hpp"
#include "navigation/window_opening.hpp"

namespace pravela::navigation {
namespace {

// Sends the address where its kind says, without waiting for anything: false when the kind is
// not Here, that is when the navigation or request must be cancelled.
bool route_elsewhere(shell::App& app, LinkKind kind, const url::Url& target,
                     const config::SiteAddresses& sites) {
  switch (kind) {
    case LinkKind::Here:
      return false;
    case LinkKind::ToBackoffice:
      app.spawn([&app, target, sites] { open_in_backoffice(app, target, sites); });
      return true;
    case LinkKind::ToMain:
      app.spawn(
          [&app, target, panel_url = sites.panel_url] { open_in_main(app, target, panel_url); });
      return true;
    case LinkKind::Outside:
      // The normalized address, not the page's text: what the handler gets is what was judged.
      shell::ignore(app.open_with_default_handler(target.href()));
      return true;
    case LinkKind::Blocked:
      return true;
  }
  return true;
}

}  // namespace

shell::NavigationHook navigation_hook(shell::App& app, LinkRules rules,
                                      config::SiteAddresses sites) {
  return [&app, rules, sites = std::move(sites)](const url::Url& target) {
    LinkKind kind = classify_link(rules, target, sites);
    return !route_elsewhere(app, kind, target, sites);
  };
}

shell::NewWindowHook new_window_hook(shell::App& app, LinkRules rules,
                                     config::SiteAddresses sites) {
  return [&app, rules, sites = std::move(sites)](const url::Url& target,
                                                 const shell::NewWindowFeatures& features) {
    // Denied before routing: not even the default browser hears of it.
    if (!may_open_window(features, sites)) return shell::NewWindowAnswer::deny();
    LinkKind kind = classify_link(rules, target, sites);
    if (route_elsewhere(app, kind, target, sites)) return shell::NewWindowAnswer::deny();
    // The popup's own pages ask for windows through the same rules as its opener's.
    shell::Result<std::shared_ptr<shell::Window>> popup =
        open_popup(app, features, new_window_hook(app, rules, sites));
    // A popup that cannot be built leaves the page without a window, as a denial does.
    if (!popup) return shell::NewWindowAnswer::deny();
    return shell::NewWindowAnswer::serve(std::move(*popup));
  };
}

}  // namespace pravela::navigation
