/*
 * Reads and changes a window's position and size, also while it is minimized or maximized. The
 * place it comes back to goes through screen_rect_of, and client sizes come from outer rectangles
 * less the frame that frame_extra measures. The setters choose between SetWindowPos and a
 * rewritten WINDOWPLACEMENT by in_place. Both placement functions build on entry_for: one from the
 * live window, the other from the values saved before full screen.
 */
#include "web/window_geometry.hpp"

#include "common/dpi.hpp"

namespace pravela::shell::windows {
namespace {

DWORD style_of(HWND window) {
  return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

DWORD ex_style_of(HWND window) {
  return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
}

// The restored rectangle in screen coordinates. The placement's own is in workspace coordinates
// (relative to the work area of its monitor), which differ when the taskbar is at the top or left.
RECT screen_rect_of(HWND window, const WINDOWPLACEMENT& placement) {
  RECT rect = placement.rcNormalPosition;
  // A tool window's placement is already in screen coordinates, so only the others are shifted.
  // With a 40 pixel taskbar at the top of the monitor, rcWork.top - rcMonitor.top is 40 and a
  // stored top of 100 becomes 140.
  if ((ex_style_of(window) & WS_EX_TOOLWINDOW) == 0) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) {
      OffsetRect(&rect, info.rcWork.left - info.rcMonitor.left,
                 info.rcWork.top - info.rcMonitor.top);
    }
  }
  return rect;
}

RECT restored_rect(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  return screen_rect_of(window, placement);
}

// The outer size of an empty client area is the frame alone, so subtracting it from an outer size
// leaves the client size.
SIZE frame_extra(HWND window, DWORD style) {
  return outer_size_for(SIZE{0, 0}, style, ex_style_of(window), dpi_of(window));
}

SIZE frame_extra(HWND window) {
  return frame_extra(window, style_of(window));
}

// With a restored rectangle from 200 to 1016 and a frame of 16, the width is 816 - 16 = 800.
// Maximized with now.x at -8, x is -8 while prev_x keeps 200. A rectangle smaller than its frame
// gives 0 instead of wrapping round in the unsigned cast.
PlacementEntry entry_for(RECT restored, SIZE extra, PhysicalPosition now, bool maximized) {
  PlacementEntry entry;
  entry.width = static_cast<std::uint32_t>(std::max(0L, restored.right - restored.left - extra.cx));
  entry.height =
      static_cast<std::uint32_t>(std::max(0L, restored.bottom - restored.top - extra.cy));
  entry.x = maximized ? now.x : restored.left;
  entry.y = maximized ? now.y : restored.top;
  entry.prev_x = restored.left;
  entry.prev_y = restored.top;
  entry.maximized = maximized;
  return entry;
}

bool in_place(HWND window) {
  return !IsIconic(window) && !IsZoomed(window);
}

}  // namespace

PhysicalPosition outer_position(HWND window) {
  RECT rect{};
  if (IsIconic(window)) {
    rect = restored_rect(window);
  } else {
    GetWindowRect(window, &rect);
  }
  return PhysicalPosition{rect.left, rect.top};
}

PhysicalSize inner_size(HWND window) {
  if (IsIconic(window)) {
    RECT rect = restored_rect(window);
    SIZE extra = frame_extra(window);
    return PhysicalSize{
        static_cast<std::uint32_t>(std::max(0L, rect.right - rect.left - extra.cx)),
        static_cast<std::uint32_t>(std::max(0L, rect.bottom - rect.top - extra.cy))};
  }
  RECT client{};
  GetClientRect(window, &client);
  return PhysicalSize{static_cast<std::uint32_t>(client.right),
                      static_cast<std::uint32_t>(client.bottom)};
}

void resize_inner(HWND window, PhysicalSize size) {
  SIZE outer = outer_size_for(SIZE{static_cast<LONG>(size.width), static_cast<LONG>(size.height)},
                              style_of(window), ex_style_of(window), dpi_of(window));
  if (in_place(window)) {
    SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // Maximized or minimized: the size it comes back to.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  placement.rcNormalPosition.right = placement.rcNormalPosition.left + outer.cx;
  placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + outer.cy;
  SetWindowPlacement(window, &placement);
}

void move_outer(HWND window, PhysicalPosition position) {
  if (in_place(window)) {
    SetWindowPos(window, nullptr, position.x, position.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  RECT screen = restored_rect(window);
  // The position is in screen coordinates and the placement may not be, so the difference is
  // applied: going from 100 to 300 on screen shifts the stored edges by 200.
  OffsetRect(&placement.rcNormalPosition, position.x - screen.left, position.y - screen.top);
  SetWindowPlacement(window, &placement);
}

PlacementEntry placement_of(HWND window, bool maximized) {
  PlacementEntry entry =
      entry_for(restored_rect(window), frame_extra(window), outer_position(window), maximized);
  entry.visible = IsWindowVisible(window) != FALSE;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; one of them alone is no title bar, hence
  // the comparison with the whole mask.
  entry.decorated = (style_of(window) & WS_CAPTION) == WS_CAPTION;
  entry.fullscreen = false;
  return entry;
}

PlacementEntry placement_under_full_screen(HWND window, const WINDOWPLACEMENT& saved,
                                           LONG_PTR saved_style, bool maximized) {
  // The frame is measured with the saved style, since the window has no frame in full screen; the
  // extended style and the DPI are the window's current ones.
  const auto style = static_cast<DWORD>(saved_style);
  RECT restored = screen_rect_of(window, saved);
  // The maximized place is not known while the window covers its monitor: the restored one
  // stands for it, which is where a maximized window comes back to anyway.
  PlacementEntry entry = entry_for(restored, frame_extra(window, style),
                                   PhysicalPosition{restored.left, restored.top}, maximized);
  entry.visible = IsWindowVisible(window) != FALSE;
  entry.decorated = (style & WS_CAPTION) == WS_CAPTION;
  entry.fullscreen = true;
  return entry;
}

}  // namespace pravela::shell::windows
