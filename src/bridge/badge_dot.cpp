#include "bridge/badge_dot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pravela::bridge {
namespace {

constexpr std::uint8_t kRed = 0xE5;
constexpr std::uint8_t kGreen = 0x48;
constexpr std::uint8_t kBlue = 0x4D;
constexpr float kRadius = 8.0F;
constexpr float kCentre = 7.5F;

// Single precision and truncation on purpose: the taskbar overlay must come out byte for byte
// the same on every platform the program draws it on.
std::uint8_t dot_alpha(unsigned x, unsigned y) {
  const float dx = static_cast<float>(x) - kCentre;
  const float dy = static_cast<float>(y) - kCentre;
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float coverage = std::clamp(kRadius - distance, 0.0F, 1.0F);
  const float alpha = std::clamp(coverage * 255.0F, 0.0F, 255.0F);
  return static_cast<std::uint8_t>(alpha);
}

}  // namespace

shell::RgbaImage draw_badge_dot() {
  shell::RgbaImage image;
  image.width = kBadgeDotSize;
  image.height = kBadgeDotSize;
  image.rgba.reserve(kBadgeDotSize * kBadgeDotSize * 4);
  for (unsigned y = 0; y < kBadgeDotSize; ++y) {
    for (unsigned x = 0; x < kBadgeDotSize; ++x) {
      image.rgba.insert(image.rgba.end(), {kRed, kGreen, kBlue, dot_alpha(x, y)});
    }
  }
  return image;
}

}  // namespace pravela::bridge
