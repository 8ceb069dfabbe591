/*
 * Decides from the user's action first and from the requesting page's origin second.
 */
#include "navigation/window_opening.hpp"

namespace pravela::navigation {

bool may_open_window(const shell::NewWindowFeatures& features, const config::SiteAddresses& sites) {
  if (features.user_activated) return true;
  // Without a requesting page there is no origin to compare, so the request is treated as a
  // foreign one.
  if (!features.requested_from) return false;
  const url::Origin origin = features.requested_from->origin();
  return origin == sites.panel_origin || origin == sites.backoffice_origin;
}

}  // namespace pravela::navigation
