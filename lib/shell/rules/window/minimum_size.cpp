/*
 * Caps each side of the minimum at the work area's, unless that area is missing or has a zero
 * side.
 */
#include "pravela/shell/rules/window/minimum_size.hpp"

#include <algorithm>

namespace pravela::shell {

LogicalSize minimum_within(LogicalSize minimum, std::optional<LogicalSize> work_area) {
  if (!work_area || work_area->width == 0 || work_area->height == 0) return minimum;
  return {std::min(minimum.width, work_area->width), std::min(minimum.height, work_area->height)};
}

}  // namespace pravela::shell
