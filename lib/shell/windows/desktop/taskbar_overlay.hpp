// The taskbar button's overlay icon (ITaskbarList3::SetOverlayIcon), behind an interface so that
// tests can record what reached it: Wine accepts the calls and shows nothing.
#pragma once

#include <optional>

#include <windows.h>

#include "pravela/shell/error.hpp"
#include "pravela/shell/geometry.hpp"

namespace pravela::shell::windows {

class TaskbarOverlay {
 public:
  virtual ~TaskbarOverlay() = default;
  // UI thread. nullopt clears the overlay.
  virtual Status set(HWND window, const std::optional<RgbaImage>& overlay) = 0;
};

// The taskbar's own, made on first use on the UI thread.
TaskbarOverlay& system_taskbar_overlay();

}  // namespace pravela::shell::windows
