// A page element's full screen and the window's own.
#include <gtest/gtest.h>

#include "pravela/shell/rules/window/element_full_screen.hpp"

namespace pravela::shell {
namespace {

TEST(ElementFullScreen, TakesTheWindowAlongAndGivesItBackAsItWas) {
  struct Case {
    const char* name;
    bool window_full;
    bool window_enters;
    bool window_leaves;
  };
  const Case cases[] = {
      {"a framed window", false, true, true},
      {"the user's own full screen stays", true, false, false},
  };
  for (const Case& c : cases) {
    ElementFullScreen element;
    EXPECT_EQ(element.entered(c.window_full), c.window_enters) << c.name;
    EXPECT_TRUE(element.active()) << c.name;
    EXPECT_EQ(element.window_full_by_user(), c.window_full) << c.name;
    // The engine may report the same element twice; by then the window covers the screen.
    EXPECT_FALSE(element.entered(true)) << c.name;
    EXPECT_EQ(element.left(), c.window_leaves) << c.name;
    EXPECT_FALSE(element.active()) << c.name;
    EXPECT_TRUE(element.window_full_by_user()) << c.name;
    EXPECT_FALSE(element.left()) << c.name << ": nothing left to leave";
  }
}

}  // namespace
}  // namespace pravela::shell
