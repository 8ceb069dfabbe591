/*
 * Checks the picture from draw_badge_dot as plain numbers: its size and colour, chosen alpha
 * values, and the symmetry of the whole shape. The tests draw their own dot and share only the
 * alpha lookup.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "bridge/badge_dot.hpp"

namespace {

using pravela::bridge::draw_badge_dot;

// Pixels lie row after row, four bytes each, with alpha last. In a picture 16 wide, row 1 and
// column 3 give (16 + 3) * 4 + 3 = 79.
std::uint8_t alpha_at(const pravela::shell::RgbaImage& image, unsigned row, unsigned column) {
  return image.rgba[(row * image.width + column) * 4 + 3];
}

TEST(BadgeDot, IsSixteenSquareInTheMarkColourEverywhere) {
  const auto dot = draw_badge_dot();
  ASSERT_EQ(dot.width, 16U);
  ASSERT_EQ(dot.height, 16U);
  // 16 * 16 pixels of 4 bytes. The size is asserted because the loop below indexes up to byte
  // 1022.
  ASSERT_EQ(dot.rgba.size(), 1024U);
  for (std::size_t pixel = 0; pixel < 256; ++pixel) {
    SCOPED_TRACE(pixel);
    // Transparent pixels are held to the same colour as opaque ones.
    EXPECT_EQ(dot.rgba[pixel * 4 + 0], 0xE5);
    EXPECT_EQ(dot.rgba[pixel * 4 + 1], 0x48);
    EXPECT_EQ(dot.rgba[pixel * 4 + 2], 0x4D);
  }
}

TEST(BadgeDot, AlphaMatchesTheTellingValues) {
  struct Case {
    unsigned row, column;
    std::uint8_t alpha;
  };
  // Truncation (not rounding) and single precision both show in these values.
  constexpr std::array cases{
      Case{0, 0, 0},    Case{0, 4, 0},   Case{1, 2, 0},   Case{2, 1, 0},   Case{0, 5, 24},
      Case{0, 6, 89},   Case{0, 7, 123}, Case{0, 8, 123}, Case{1, 3, 24},  Case{1, 4, 157},
      Case{1, 5, 255},  Case{1, 6, 255}, Case{1, 7, 255}, Case{1, 8, 255}, Case{1, 9, 255},
      Case{1, 10, 255}, Case{2, 2, 56},  Case{2, 3, 227}, Case{7, 7, 255}, Case{7, 8, 255},
      Case{8, 7, 255},  Case{8, 8, 255},
  };
  const auto dot = draw_badge_dot();
  for (const Case& c : cases) {
    EXPECT_EQ(alpha_at(dot, c.row, c.column), c.alpha) << "row " << c.row << " column " << c.column;
  }
}

TEST(BadgeDot, IsADiscSymmetricAboutBothMiddlesAndBothDiagonals) {
  const auto dot = draw_badge_dot();
  int opaque = 0, transparent = 0, partial = 0;
  for (unsigned y = 0; y < 16; ++y) {
    for (unsigned x = 0; x < 16; ++x) {
      const auto a = alpha_at(dot, y, x);
      opaque += a == 255;
      transparent += a == 0;
      partial += a != 0 && a != 255;
      // In order: left against right, top against bottom, then the two diagonals. On the last, row
      // 0 and column 5 is compared with row 10 and column 15.
      EXPECT_EQ(a, alpha_at(dot, y, 15 - x));
      EXPECT_EQ(a, alpha_at(dot, 15 - y, x));
      EXPECT_EQ(a, alpha_at(dot, x, y));
      EXPECT_EQ(a, alpha_at(dot, 15 - x, 15 - y));
    }
  }
  // The three counts add up to 256, so each pixel falls in exactly one group.
  EXPECT_EQ(opaque, 156);
  EXPECT_EQ(transparent, 48);
  EXPECT_EQ(partial, 52);
}

}  // namespace
