/*
 * Writes an origin and two pixel numbers as text and has them put in place of three markers in an
 * embedded script.
 */
#include "navigation/titlebar_script.hpp"

#include <array>
#include <string_view>

#include "config/placeholders.hpp"

namespace pravela::navigation {

inline constexpr std::string_view kTitlebarScriptResource = "scripts/titlebar.js";

shell::Result<std::string> prepare_titlebar_script(const url::Origin& origin, TitlebarArea area) {
  // These three texts have names so that they outlive the call below, whatever the pairs keep of
  // them.
  std::string serialized = origin.serialize();
  std::string x = std::to_string(area.x);
  std::string height = std::to_string(area.height);
  const std::array<config::Placeholder, 3> pairs{{
      {"__ORIGIN__", serialized},
      {"__TITLEBAR_AREA_X__", x},
      {"__TITLEBAR_AREA_HEIGHT__", height},
  }};
  return config::fill_embedded_script(kTitlebarScriptResource, pairs);
}

}  // namespace pravela::navigation
