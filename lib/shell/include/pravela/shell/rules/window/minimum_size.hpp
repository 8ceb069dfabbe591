// A window's minimum size never asks for more than the monitor can show: at scale 2 on a
// 1920 x 1080 screen the work area is 960 x 540 logical pixels, less than a 960 x 600 minimum,
// and a window taller than its screen cannot be moved or resized back.
#pragma once

#include <optional>

#include "pravela/shell/geometry.hpp"

namespace pravela::shell {

// The minimum limited to the work area (logical pixels); an unknown or empty area limits
// nothing.
LogicalSize minimum_within(LogicalSize minimum, std::optional<LogicalSize> work_area);

}  // namespace pravela::shell
