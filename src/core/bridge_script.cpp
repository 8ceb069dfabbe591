#include "core/bridge_script.hpp"

#include <array>
#include <optional>
#include <span>

#include "config/placeholders.hpp"
#include "pravela/config/config.hpp"
#include "pravela_resources.hpp"

namespace pravela::core {

inline constexpr std::string_view kBridgeScriptResource = "scripts/bridge.js";

shell::Result<std::string> fill_bridge_script(const config::SiteAddresses& sites) {
  std::optional<std::span<const unsigned char>> stored = resources::find(kBridgeScriptResource);
  if (!stored)
    return shell::fail("missing embedded resource " + std::string(kBridgeScriptResource));

  std::string panel_origin = sites.panel_origin.serialize();
  std::string backoffice_origin = sites.backoffice_origin.serialize();
  // The page compares these with location.origin as text: the serialization, never the href.
  const std::array<config::Placeholder, 3> pairs{{
      {"__PANEL_ORIGIN__", panel_origin},
      {"__BACKOFFICE_ORIGIN__", backoffice_origin},
      {"__APP_VERSION__", config::kVersion},
  }};
  return config::substitute_placeholders(std::string(stored->begin(), stored->end()), pairs);
}

}  // namespace pravela::core
