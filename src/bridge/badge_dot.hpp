// The badge dot: the red mark shown over the window's taskbar icon while the panel has a count.
#pragma once

#include "pravela/shell/geometry.hpp"

namespace pravela::bridge {

inline constexpr unsigned kBadgeDotSize = 16;

// A 16 x 16 straight-alpha RGBA disc of colour E5484D with a one-pixel soft edge.
shell::RgbaImage draw_badge_dot();

}  // namespace pravela::bridge
