// Per-monitor DPI awareness, set by the program itself at start (the manifest carries no DPI
// entry), and the arithmetic between logical and physical pixels.
#pragma once

#include <windows.h>

#include "pravela/shell/geometry.hpp"

namespace pravela::shell::windows {

inline constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;  // 96: scale 1

// Before the first window: per-monitor v2 where the system has it (Windows 10 1703 on), else
// per-monitor, else system-wide. False when none could be set (it was set already, by a
// manifest or an earlier call, which is not an error for the caller).
bool make_process_dpi_aware();

// The window's DPI, or that of the monitor nearest to a point for a window not made yet.
UINT dpi_of(HWND window);
UINT dpi_at(POINT point);

// Logical to physical and back, rounded to the nearest pixel.
int to_physical(int logical, UINT dpi);
int to_logical(int physical, UINT dpi);

// A system metric (SM_CXICON, SM_CXSMICON, ...) at a DPI; scaled from the system DPI's value
// where the system cannot say.
int system_metric_at(int index, UINT dpi);

// The outer size a window of these styles needs around a client area, at a DPI.
SIZE outer_size_for(SIZE client, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace pravela::shell::windows
