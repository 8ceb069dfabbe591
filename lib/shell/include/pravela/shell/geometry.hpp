// Sizes, positions and images exchanged with the shell.
#pragma once

#include <cstdint>
#include <vector>

namespace pravela::shell {

struct LogicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct LogicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

// Straight-alpha RGBA, rows top to bottom: width * height * 4 bytes.
struct RgbaImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

}  // namespace pravela::shell
