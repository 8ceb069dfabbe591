// What the shell remembers of a window's place: the place a restore brings it back to must not
// follow moves made while the window is maximized or fullscreen.
#include "web/placement_tracker.hpp"

#include <gtest/gtest.h>

namespace pravela::shell::gtk {
namespace {

// A fresh tracker knows no position until it is told of one. With neither maximized nor fullscreen
// reported, a single move to (100, 200) sets both the current position and the one kept for
// un-maximizing.
TEST(PlacementTracker, MovesAndResizesOfARestoredWindowAreItsRestorePlace) {
  PlacementTracker tracker;
  EXPECT_FALSE(tracker.position_known());
  tracker.moved_to({100, 200});
  tracker.resized_to({800, 600});
  EXPECT_TRUE(tracker.position_known());
  EXPECT_EQ(tracker.last_position(), (PhysicalPosition{100, 200}));
  EXPECT_EQ(tracker.placement().position, (PhysicalPosition{100, 200}));
  EXPECT_EQ(tracker.placement().position_before_maximize, (PhysicalPosition{100, 200}));
  EXPECT_EQ(tracker.placement().inner_size, (PhysicalSize{800, 600}));
}

TEST(PlacementTracker, WhileMaximizedOrFullscreenTheRestorePlaceStays) {
  for (bool fullscreen : {false, true}) {
    PlacementTracker tracker;
    // The restored state has to be observed first: it supplies the (10, 20) and 800 x 600 that the
    // later steps must not overwrite.
    tracker.observed({10, 20}, {800, 600}, false, false, true);
    // Exactly one of the two states is on in each pass: maximized in the first, fullscreen in the
    // second.
    tracker.observed({0, 0}, {1920, 1080}, !fullscreen, fullscreen, true);
    tracker.moved_to({50, 50});
    tracker.resized_to({1000, 700});
    // The last position and size still follow the window, to (50, 50) and 1000 x 700; only the
    // restore place is frozen.
    EXPECT_EQ(tracker.last_position(), (PhysicalPosition{50, 50})) << fullscreen;
    EXPECT_EQ(tracker.last_size(), (PhysicalSize{1000, 700})) << fullscreen;
    EXPECT_EQ(tracker.placement().position_before_maximize, (PhysicalPosition{10, 20}))
        << fullscreen;
    EXPECT_EQ(tracker.placement().inner_size, (PhysicalSize{800, 600})) << fullscreen;
    EXPECT_EQ(tracker.placement().maximized, !fullscreen);
    EXPECT_EQ(tracker.placement().fullscreen, fullscreen);
  }
}

TEST(PlacementTracker, AConfigureOfTheSameSizeIsAMoveNotAResize) {
  PlacementTracker tracker;
  // The first configure has no earlier size to match, so it counts as a resize.
  EXPECT_TRUE(tracker.configured(800, 600));
  EXPECT_FALSE(tracker.configured(800, 600));
  EXPECT_TRUE(tracker.configured(801, 600));
  // Only the height differs here, 600 to 601, so each dimension must be compared on its own.
  EXPECT_TRUE(tracker.configured(801, 601));
}

}  // namespace
}  // namespace pravela::shell::gtk
