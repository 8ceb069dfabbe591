// Smoke tests of the web side of the GTK shell against the real thing: the overlay icon. WebKitGTK
// pages served from loopback, under Xvfb with openbox and a private session bus (with-desktop.sh).
#include <gtest/gtest.h>

#include <vector>

#include "harness.hpp"
#include "x11_icon.hpp"

namespace pravela::test {
namespace {

TEST(OverlayIcon, ShowsInNetWmIconAndClearsBackToThePlainIcon) {
  origin_a().serve("/plain.html", page("<!doctype html><p>plain</p>"));
  ASSERT_NE(build_and_load(principal("badge", origin_a().url("/plain.html"))), nullptr);
  GtkWindow* gtk_window = window_titled("badge");
  auto window = app().find_window("badge");
  ASSERT_TRUE(window);
  std::vector<WmIcon> plain = read_wm_icons(gtk_window);
  ASSERT_FALSE(plain.empty());  // the application icon

  shell::RgbaImage red{.rgba = {}, .width = 16, .height = 16};
  for (int i = 0; i < 16 * 16; ++i) red.rgba.insert(red.rgba.end(), {255, 0, 0, 255});
  ASSERT_TRUE(window->set_overlay_icon(red));
  auto small_icon = [&](const std::vector<WmIcon>& icons) -> const WmIcon* {
    for (const WmIcon& icon : icons) {
      if (icon.width == 32 && icon.height == 32) return &icon;
    }
    return nullptr;
  };
  std::vector<WmIcon> badged;
  ASSERT_TRUE(wait_until([&] {
    badged = read_wm_icons(gtk_window);
    return small_icon(badged) != nullptr;
  }));
  const WmIcon& icon = *small_icon(badged);
  // The 16 x 16 dot fills the bottom-right quarter exactly, over the scaled application icon.
  EXPECT_EQ(icon.at(16, 16), 0xFFFF0000u);
  EXPECT_EQ(icon.at(31, 31), 0xFFFF0000u);
  EXPECT_NE(icon.at(15, 15), 0xFFFF0000u);
  EXPECT_NE(icon.at(8, 24), 0xFFFF0000u);

  ASSERT_TRUE(window->set_overlay_icon(std::nullopt));
  std::vector<WmIcon> cleared;
  ASSERT_TRUE(wait_until([&] {
    cleared = read_wm_icons(gtk_window);
    return small_icon(cleared) == nullptr;
  }));
  ASSERT_EQ(cleared.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(cleared[i].argb, plain[i].argb);

  shell::RgbaImage broken{.rgba = {1, 2, 3}, .width = 16, .height = 16};
  EXPECT_FALSE(window->set_overlay_icon(broken));
}

}  // namespace
}  // namespace pravela::test
