// A minimum size the monitor cannot show is limited to its work area.
#include <gtest/gtest.h>

#include "pravela/shell/rules/window/minimum_size.hpp"

namespace pravela::shell {
namespace {

TEST(MinimumSize, NeverLargerThanTheWorkArea) {
  struct Case {
    const char* name;
    LogicalSize minimum;
    std::optional<LogicalSize> area;
    LogicalSize expected;
  };
  const Case cases[] = {
      {"fits", {960, 600}, LogicalSize{1920, 1050}, {960, 600}},
      {"scale 2 on 1080p, with a panel", {960, 600}, LogicalSize{960, 524}, {960, 524}},
      {"narrow and short", {960, 600}, LogicalSize{800, 500}, {800, 500}},
      {"unknown monitor", {960, 600}, std::nullopt, {960, 600}},
      {"empty area", {960, 600}, LogicalSize{0, 0}, {960, 600}},
  };
  for (const Case& c : cases) EXPECT_EQ(minimum_within(c.minimum, c.area), c.expected) << c.name;
}

}  // namespace
}  // namespace pravela::shell
