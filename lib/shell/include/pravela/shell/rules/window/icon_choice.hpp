// Which of an icon's sizes to hand a system that takes one image for a slot of a given size.
#pragma once

#include <cstdint>
#include <vector>

#include "pravela/shell/geometry.hpp"

namespace pravela::shell {

// The smallest image at least `side` pixels on its longer side (scaling down stays sharp), else
// the largest there is; null when there is none.
const RgbaImage* icon_for_side(const std::vector<RgbaImage>& icons, std::uint32_t side);

}  // namespace pravela::shell
