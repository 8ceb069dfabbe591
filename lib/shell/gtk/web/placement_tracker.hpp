// Where a window is, as the shell tracks it (physical pixels). GTK forgets a hidden window's
// position, so the last on-screen values outlive a hide: `placement` holds what a restore needs
// (the size and position outside maximize), `last_*` what the window last had.
#pragma once

#include "common/context.hpp"
#include "pravela/shell/geometry.hpp"

namespace pravela::shell::gtk {

class PlacementTracker {
 public:
  // The window was put there (by the program, a page's request or a restore). While it is
  // maximized or fullscreen the place it comes back to stays as it was.
  void moved_to(PhysicalPosition position) {
    last_position_ = position;
    position_known_ = true;
    if (restored()) {
      placement_.position = position;
      placement_.position_before_maximize = position;
    }
  }
  void resized_to(PhysicalSize size) {
    last_size_ = size;
    if (restored()) placement_.inner_size = size;
  }
  // What the window reports while on screen.
  void observed(PhysicalPosition position, PhysicalSize size, bool maximized, bool fullscreen,
                bool decorated) {
    last_position_ = position;
    last_size_ = size;
    position_known_ = true;
    placement_.position = position;
    if (!maximized && !fullscreen) {
      placement_.position_before_maximize = position;
      placement_.inner_size = size;
    }
    placement_.maximized = maximized;
    placement_.fullscreen = fullscreen;
    placement_.decorated = decorated;
    placement_.visible = true;
  }
  // A configure event's size; whether it differs from the last one (a resize, not a move).
  bool configured(int width, int height) {
    bool resized = width != configured_width_ || height != configured_height_;
    configured_width_ = width;
    configured_height_ = height;
    return resized;
  }

  const TrackedPlacement& placement() const { return placement_; }
  TrackedPlacement& placement() { return placement_; }
  bool position_known() const { return position_known_; }
  PhysicalPosition last_position() const { return last_position_; }
  PhysicalSize last_size() const { return last_size_; }

 private:
  bool restored() const { return !placement_.maximized && !placement_.fullscreen; }

  TrackedPlacement placement_;
  bool position_known_ = false;
  PhysicalPosition last_position_;
  PhysicalSize last_size_;
  int configured_width_ = -1;
  int configured_height_ = -1;
};

}  // namespace pravela::shell::gtk
