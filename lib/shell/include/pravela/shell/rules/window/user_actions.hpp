// What the keys, mouse buttons and wheel people use in every browser do in a window: one table
// for every back-end. A back-end maps its own key codes to Key and carries the action out; the
// page has the key first, and only a key it left alone is asked about here.
#pragma once

namespace pravela::shell {

// The keys the table knows, after the back-end's layout translation: letters as their lower
// case, the numeric keypad's + - 0 as Plus, Minus and Zero, the keyboard's own browser keys.
enum class Key {
  Other,
  Escape,
  F3,
  F5,
  F11,
  Left,
  Right,
  Plus,
  Equal,  // the unshifted key under "+" on many layouts: Ctrl and "=" zooms in, as in browsers
  Minus,
  Zero,
  F,
  G,
  P,
  R,
  BrowserBack,
  BrowserForward,
  BrowserRefresh,
};

struct Modifiers {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyPress {
  Key key = Key::Other;
  Modifiers modifiers;
};

// The window's full screen, and whether a page element holds it (the engine's element full
// screen, which the engine leaves on Escape itself).
struct FullScreenState {
  bool window = false;
  bool element = false;
};

enum class UserAction {
  None,
  Reload,
  ReloadBypassingCache,
  GoBack,
  GoForward,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  Find,
  FindNext,
  FindPrevious,
  Print,
  EnterFullScreen,
  LeaveFullScreen,         // the window's own
  LeaveElementFullScreen,  // the page element's, which the window follows
};

UserAction key_action(const KeyPress& press, const FullScreenState& screen);

enum class SideButton { Back, Forward, Other };  // the mouse's side buttons: X11's 8 and 9

UserAction side_button_action(SideButton button, const Modifiers& modifiers);

// Ctrl and the wheel zoom one step per notch. Smooth scrolling (touchpads) reports fractions
// of a notch: they add up, so a long swipe zooms a few steps rather than dozens.
class WheelZoom {
 public:
  // delta_y in notches, positive downwards (away from the user), as the back-ends report it.
  UserAction scrolled(double delta_y, const Modifiers& modifiers);

 private:
  double pending_ = 0;
};

}  // namespace pravela::shell
