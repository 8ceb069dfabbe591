// The application icon of the program's windows: Win32 takes one big (Alt+Tab, taskbar) and one
// small (caption, taskbar at small sizes) icon per window, each at the size its monitor's DPI asks
// for; a window that moves to a monitor of another DPI gets them again.
#pragma once

#include <map>
#include <vector>

#include <windows.h>

#include "common/icons.hpp"
#include "pravela/shell/geometry.hpp"

namespace pravela::shell::windows {

class WindowIcons {
 public:
  // From the executable's icon resource, which carries every size; else from `images`.
  WindowIcons(HINSTANCE module, int resource, std::vector<RgbaImage> images);
  WindowIcons(const WindowIcons&) = delete;
  WindowIcons& operator=(const WindowIcons&) = delete;

  // UI thread: sets the window's big and small icons for its DPI; nothing without an icon.
  void apply(HWND window);

 private:
  HICON at_side(int side);  // made once per size, kept until the program ends

  HINSTANCE module_;
  int resource_;
  std::vector<RgbaImage> images_;
  std::map<int, IconHandle> made_;
};

}  // namespace pravela::shell::windows
