/*
 * Picks the smallest icon whose longer side reaches the wanted one, or else the largest: from 16,
 * 32 and 64, a wanted 24 gets 32 and a wanted 100 gets 64.
 */
#include "pravela/shell/rules/window/icon_choice.hpp"

#include <algorithm>

namespace pravela::shell {
namespace {

std::uint32_t longer_side(const RgbaImage& image) {
  return std::max(image.width, image.height);
}

}  // namespace

// The result points into the given vector and is null when that is empty.
const RgbaImage* icon_for_side(const std::vector<RgbaImage>& icons, std::uint32_t side) {
  const RgbaImage* covering = nullptr;
  const RgbaImage* largest = nullptr;
  for (const RgbaImage& icon : icons) {
    const std::uint32_t own = longer_side(icon);
    if (largest == nullptr || own > longer_side(*largest)) largest = &icon;
    if (own >= side && (covering == nullptr || own < longer_side(*covering))) covering = &icon;
  }
  return covering != nullptr ? covering : largest;
}

}  // namespace pravela::shell
