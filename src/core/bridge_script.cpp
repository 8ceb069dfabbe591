#include "core/bridge_script.hpp"

#include <array>

#include "config/placeholders.hpp"
#include "pravela/config/config.hpp"

namespace pravela::core {

inline constexpr std::string_view kBridgeScriptResource = "scripts/bridge.js";

shell::Result<std::string> fill_bridge_script(const config::SiteAddresses& sites) {
  std::string panel_origin = sites.panel_origin.serialize();
  std::string backoffice_origin = sites.backoffice_origin.serialize();
  // The page compares these with location.origin as text: the serialization, never the href.
  const std::array<config::Placeholder, 3> pairs{{
      {"__PANEL_ORIGIN__", panel_origin},
      {"__BACKOFFICE_ORIGIN__", backoffice_origin},
      {"__APP_VERSION__", config::kVersion},
  }};
  return config::fill_embedded_script(kBridgeScriptResource, pairs);
}

}  // namespace pravela::core
