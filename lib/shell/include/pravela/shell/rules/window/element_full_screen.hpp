// A page element's full screen (a video's) takes its window along and gives it back as it found
// it: a window the user had put in full screen stays so when the element leaves.
#pragma once

namespace pravela::shell {

class ElementFullScreen {
 public:
  // An element entered full screen, the window covering its monitor already or not. Whether the
  // window is to enter full screen now (a second report of the same element changes nothing).
  bool entered(bool window_full);
  // The element left full screen: whether the window leaves it too.
  bool left();
  // An element holds the full screen (the key table's state).
  bool active() const { return active_; }
  // Whether a window in full screen is so by the user's own choice, and not only for the
  // element: what is remembered of the window is the window as the user left it.
  bool window_full_by_user() const { return !active_ || window_full_before_; }

 private:
  bool active_ = false;
  bool window_full_before_ = false;
};

}  // namespace pravela::shell
