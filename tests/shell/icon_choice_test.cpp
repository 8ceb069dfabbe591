// The size handed to a system that takes one image per slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pravela/shell/rules/window/icon_choice.hpp"

namespace pravela::shell {
namespace {

// Builds square icons that have sizes but no pixels, since the choice is judged by size alone, and
// asks icon_for_side for one per slot. A slot of 40 gets the 48 image, and a slot of 64 with
// nothing above 32 gets the 32.
std::vector<RgbaImage> icons_of(std::vector<std::uint32_t> sides) {
  std::vector<RgbaImage> icons;
  for (std::uint32_t side : sides) icons.push_back({{}, side, side});
  return icons;
}

TEST(IconChoice, TheSmallestThatCoversTheSlotElseTheLargest) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> sides;
    std::uint32_t slot;
    std::uint32_t expected;  // 0: none
  };
  const Case cases[] = {
      {"exact size", {16, 24, 32, 48, 64, 256}, 32, 32},
      {"scale 1.5 small icon", {16, 24, 32, 48, 64, 256}, 24, 24},
      {"between sizes: the larger, scaled down", {16, 24, 32, 48, 64, 256}, 40, 48},
      {"scale 2 large icon", {16, 24, 32, 48, 64, 256}, 64, 64},
      {"unsorted list", {256, 16, 64, 32}, 20, 32},
      {"larger than every size: the largest", {16, 32}, 64, 32},
      {"a single image whatever the slot", {44}, 16, 44},
      {"no image", {}, 32, 0},
  };
  for (const Case& c : cases) {
    std::vector<RgbaImage> icons = icons_of(c.sides);
    // The answer is a pointer, null for an empty list, so the icons are kept in a local that
    // outlives its use.
    const RgbaImage* chosen = icon_for_side(icons, c.slot);
    EXPECT_EQ(chosen != nullptr ? chosen->width : 0u, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace pravela::shell
