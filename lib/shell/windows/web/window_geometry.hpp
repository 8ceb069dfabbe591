// A window's geometry in physical pixels, whatever its state: a minimized or hidden window
// answers with the place it comes back to.
#pragma once

#include <optional>

#include <windows.h>

#include "pravela/shell/geometry.hpp"
#include "pravela/shell/rules/window/placement.hpp"

namespace pravela::shell::windows {

inline constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
inline constexpr DWORD kWindowExStyle = WS_EX_APPWINDOW;

// The window's frame: top-left of its outer rectangle, and its client area's size.
PhysicalPosition outer_position(HWND window);
PhysicalSize inner_size(HWND window);

// Outer rectangle for a client area of this size at the window's DPI, the top-left kept.
void resize_inner(HWND window, PhysicalSize size);
void move_outer(HWND window, PhysicalPosition position);

// What the placement file keeps of the window now: its restored place and size (also while it is
// maximized, minimized or hidden), where it is, and whether it is maximized.
PlacementEntry placement_of(HWND window, bool maximized);
// The same for a window in full screen, from the style and placement it had before.
PlacementEntry placement_under_full_screen(HWND window, const WINDOWPLACEMENT& saved,
                                           LONG_PTR saved_style, bool maximized);

}  // namespace pravela::shell::windows
