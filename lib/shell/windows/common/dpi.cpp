/*
 * Sets the process's DPI awareness and answers questions of DPI, system metrics and window sizes.
 * Newer system functions are looked up by name at each call, and where one is absent or gives no
 * usable answer the code goes on to an older function or to scaling from the system DPI. No state
 * is kept between calls.
 */
#include "common/dpi.hpp"

#include <shellscalingapi.h>

namespace pravela::shell::windows {
namespace {

// Entry points newer than the oldest system the program runs on: looked up, never linked.
template <class Function>
Function user32_entry(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 != nullptr
             ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
             : nullptr;
}

}  // namespace

bool make_process_dpi_aware() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  // From the finest awareness to the coarsest: a step that is absent or refused leads to the next,
  // and the first success ends the search.
  if (auto set_context = user32_entry<SetContext>("SetProcessDpiAwarenessContext")) {
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return true;
  }
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    using SetAwareness = HRESULT(WINAPI*)(PROCESS_DPI_AWARENESS);
    auto set_awareness = reinterpret_cast<SetAwareness>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
    if (set_awareness != nullptr && SUCCEEDED(set_awareness(PROCESS_PER_MONITOR_DPI_AWARE))) {
      return true;
    }
  }
  return SetProcessDPIAware() != FALSE;
}

UINT dpi_of(HWND window) {
  using GetDpi = UINT(WINAPI*)(HWND);
  if (auto get_dpi = user32_entry<GetDpi>("GetDpiForWindow")) {
    // A null window gives 0 here, so dpi_of(nullptr) goes on to the screen's device context and
    // yields the system DPI.
    if (UINT dpi = get_dpi(window); dpi != 0) return dpi;
  }
  HDC context = GetDC(window);
  int dpi = context != nullptr ? GetDeviceCaps(context, LOGPIXELSX) : 0;
  if (context != nullptr) ReleaseDC(window, context);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

int system_metric_at(int index, UINT dpi) {
  using GetMetric = int(WINAPI*)(int, UINT);
  if (auto get_metric = user32_entry<GetMetric>("GetSystemMetricsForDpi")) {
    if (int value = get_metric(index, dpi); value > 0) return value;
  }
  // GetSystemMetrics answers for the system DPI, hence the scaling: 32 pixels at a system DPI of
  // 96 become 32 * 144 / 96 = 48 at 144.
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(dpi_of(nullptr)));
}

UINT dpi_at(POINT point) {
  HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTOPRIMARY);
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    using GetDpi = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
    auto get_dpi = reinterpret_cast<GetDpi>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    UINT x = 0;
    UINT y = 0;
    if (get_dpi != nullptr && SUCCEEDED(get_dpi(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x != 0) {
      return x;
    }
  }
  return dpi_of(nullptr);
}

int to_physical(int logical, UINT dpi) {
  // At 144 DPI, 10 logical pixels become 10 * 144 / 96 = 15; to_logical turns 15 back into 10.
  return MulDiv(logical, static_cast<int>(dpi), static_cast<int>(kDefaultDpi));
}

int to_logical(int physical, UINT dpi) {
  return MulDiv(physical, static_cast<int>(kDefaultDpi), static_cast<int>(dpi));
}

SIZE outer_size_for(SIZE client, DWORD style, DWORD ex_style, UINT dpi) {
  // The adjustment moves the left and top edges below zero, so the size is taken from differences:
  // {-8, -31, 808, 608} gives 816 by 639. FALSE means a window without a menu bar.
  RECT rect{0, 0, client.cx, client.cy};
  using Adjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  if (auto adjust = user32_entry<Adjust>("AdjustWindowRectExForDpi")) {
    adjust(&rect, style, FALSE, ex_style, dpi);
  } else {
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace pravela::shell::windows
