/*
 * Translates keys, side buttons and wheel movement into actions for the window. Keys are tried as
 * zoom shortcuts first and then against a fixed list, where Escape and F11 also depend on what is
 * in full screen. Only the wheel keeps state between calls, because its movement can arrive in
 * fractions of a notch.
 */
#include "pravela/shell/rules/window/user_actions.hpp"

#include <cmath>

namespace pravela::shell {
namespace {

constexpr Modifiers kNone{};
constexpr Modifiers kControl{.control = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kControlShift{.control = true, .shift = true};

// Typing "+" takes Shift on most layouts, so the zoom keys accept Ctrl with or without it.
bool control_maybe_shift(const Modifiers& modifiers) {
  // Shift is left out of the test on purpose, while Alt or Super rules the shortcut out.
  return modifiers.control && !modifiers.alt && !modifiers.super;
}

UserAction zoom_action(const KeyPress& press) {
  if (!control_maybe_shift(press.modifiers)) return UserAction::None;
  switch (press.key) {
    case Key::Plus:
    case Key::Equal:
      return UserAction::ZoomIn;
    case Key::Minus:
      return UserAction::ZoomOut;
    case Key::Zero:
      return UserAction::ZoomReset;
    default:
      return UserAction::None;
  }
}

UserAction full_screen_action(Key key, const FullScreenState& screen) {
  // In an element's full screen the engine takes Escape before the page; one that still comes
  // here belongs to the page, not to the window.
  if (key == Key::Escape) {
    // Escape only ever leaves the window's full screen; it never enters it.
    return screen.window && !screen.element ? UserAction::LeaveFullScreen : UserAction::None;
  }
  // The element is checked before the window, so with both in full screen F11 first ends the
  // element's.
  if (screen.element) return UserAction::LeaveElementFullScreen;
  return screen.window ? UserAction::LeaveFullScreen : UserAction::EnterFullScreen;
}

}  // namespace

UserAction key_action(const KeyPress& press, const FullScreenState& screen) {
  // Goes first because zoom has its own looser rule for Shift; None means the press was no zoom
  // shortcut and is looked up below.
  if (UserAction zoom = zoom_action(press); zoom != UserAction::None) return zoom;
  // From here on the modifiers have to match exactly, so Ctrl+Alt+R does not reload.
  const Modifiers& with = press.modifiers;
  switch (press.key) {
    case Key::F5:
      if (with == kNone) return UserAction::Reload;
      if (with == kShift || with == kControl) return UserAction::ReloadBypassingCache;
      return UserAction::None;
    case Key::R:
      if (with == kControl) return UserAction::Reload;
      if (with == kControlShift) return UserAction::ReloadBypassingCache;
      return UserAction::None;
    case Key::BrowserRefresh:
      return with == kNone ? UserAction::Reload : UserAction::None;
    case Key::Left:
      return with == kAlt ? UserAction::GoBack : UserAction::None;
    case Key::Right:
      return with == kAlt ? UserAction::GoForward : UserAction::None;
    case Key::BrowserBack:
      return with == kNone ? UserAction::GoBack : UserAction::None;
    case Key::BrowserForward:
      return with == kNone ? UserAction::GoForward : UserAction::None;
    case Key::F:
      return with == kControl ? UserAction::Find : UserAction::None;
    case Key::F3:
      if (with == kNone) return UserAction::FindNext;
      return with == kShift ? UserAction::FindPrevious : UserAction::None;
    case Key::G:
      if (with == kControl) return UserAction::FindNext;
      return with == kControlShift ? UserAction::FindPrevious : UserAction::None;
    case Key::P:
      return with == kControl ? UserAction::Print : UserAction::None;
    case Key::Escape:
    case Key::F11:
      return with == kNone ? full_screen_action(press.key, screen) : UserAction::None;
    default:
      return UserAction::None;
  }
}

UserAction side_button_action(SideButton button, const Modifiers& modifiers) {
  // A side button pressed with a modifier held does nothing here.
  if (modifiers != kNone) return UserAction::None;
  switch (button) {
    case SideButton::Back:
      return UserAction::GoBack;
    case SideButton::Forward:
      return UserAction::GoForward;
    case SideButton::Other:
      break;
  }
  return UserAction::None;
}

// Adds up movement until it makes a whole notch, with negative deltas zooming in. Three calls with
// -0.4 give None, None and ZoomIn, as the sum reaches -1.2.
UserAction WheelZoom::scrolled(double delta_y, const Modifiers& modifiers) {
  if (!control_maybe_shift(modifiers) || !std::isfinite(delta_y)) {
    // Scrolling without Ctrl forgets the part of a notch gathered so far. A delta that is not
    // finite must not be added, since the sum would never recover from NaN.
    pending_ = 0;
    return UserAction::None;
  }
  // A change of direction starts afresh: half a notch one way does not eat the other way's.
  if ((pending_ > 0 && delta_y < 0) || (pending_ < 0 && delta_y > 0)) pending_ = 0;
  pending_ += delta_y;
  if (std::abs(pending_) < 1) return UserAction::None;
  UserAction action = pending_ < 0 ? UserAction::ZoomIn : UserAction::ZoomOut;
  // What exceeds a notch is dropped, so one call gives one step at most, even for a delta of -3.
  pending_ = 0;
  return action;
}

}  // namespace pravela::shell
