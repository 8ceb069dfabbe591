#include "navigation/titlebar_script.hpp"

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "config/placeholders.hpp"
#include "pravela_resources.hpp"

namespace pravela::navigation {

inline constexpr std::string_view kTitlebarScriptResource = "scripts/titlebar.js";

shell::Result<std::string> prepare_titlebar_script(const url::Origin& origin, TitlebarArea area) {
  std::optional<std::span<const unsigned char>> stored = resources::find(kTitlebarScriptResource);
  if (!stored) {
    return shell::fail("missing embedded resource " + std::string(kTitlebarScriptResource));
  }
  std::string serialized = origin.serialize();
  std::string x = std::to_string(area.x);
  std::string height = std::to_string(area.height);
  const std::array<config::Placeholder, 3> pairs{{
      {"__ORIGIN__", serialized},
      {"__TITLEBAR_AREA_X__", x},
      {"__TITLEBAR_AREA_HEIGHT__", height},
  }};
  return config::substitute_placeholders(std::string(stored->begin(), stored->end()), pairs);
}

}  // namespace pravela::navigation
