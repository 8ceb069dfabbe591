#include "web/full_screen.hpp"

#include "web/window_entry.hpp"

namespace pravela::shell::windows {
namespace {

constexpr UINT kFrameChanged =
    SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;

void leave_element_full_screen(WindowEntry& entry) {
  // The page's own way out: the runtime then reports the change, and the window follows.
  if (entry.web.view) entry.web.view->ExecuteScript(L"document.exitFullscreen();", nullptr);
}

}  // namespace

void enter_full_screen(WindowEntry& entry) {
  FullScreen& screen = entry.full_screen;
  if (screen.window) return;
  HWND window = entry.window;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  screen.restore_maximized = IsZoomed(window) != FALSE || entry.screen.maximize_on_show;
  // A maximized window would be laid out again over the work area at the next change of it:
  // it is restored first, and maximized again on leaving.
  if (IsZoomed(window)) SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  screen.saved_style = GetWindowLongPtrW(window, GWL_STYLE);
  screen.saved_placement = WINDOWPLACEMENT{};
  screen.saved_placement.length = sizeof screen.saved_placement;
  GetWindowPlacement(window, &screen.saved_placement);
  // A hidden window comes up in full screen, not maximized over it.
  entry.screen.maximize_on_show = false;
  screen.window = true;
  SetWindowLongPtrW(window, GWL_STYLE,
                    screen.saved_style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
  const RECT& area = monitor.rcMonitor;
  SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left,
               area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
}

void leave_full_screen(WindowEntry& entry) {
  FullScreen& screen = entry.full_screen;
  if (!screen.window) return;
  HWND window = entry.window;
  screen.window = false;
  // The frame comes back; whether the window is shown is what it is now, not what it was then
  // (a window restored into full screen before its first show was hidden when it entered).
  constexpr LONG_PTR kState = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE;
  LONG_PTR now = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE, (screen.saved_style & ~kState) | (now & kState));
  WINDOWPLACEMENT placement = screen.saved_placement;
  if (IsWindowVisible(window)) {
    placement.showCmd = screen.restore_maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  } else {
    // The placement alone: a hidden window stays hidden, and comes back maximized if it was.
    placement.showCmd = SW_HIDE;
    entry.screen.maximize_on_show = screen.restore_maximized;
  }
  SetWindowPlacement(window, &placement);
  SetWindowPos(window, nullptr, 0, 0, 0, 0, kFrameChanged);
}

FullScreenState full_screen_state(const WindowEntry& entry) {
  return FullScreenState{.window = entry.full_screen.window,
                         .element = entry.full_screen.element.active()};
}

bool act_on_full_screen_key(WindowEntry& entry, UINT virtual_key) {
  Key key = key_of_virtual_key(virtual_key);
  if (key != Key::F11 && key != Key::Escape) return false;
  switch (key_action(KeyPress{key, modifiers_held()}, full_screen_state(entry))) {
    case UserAction::EnterFullScreen:
      enter_full_screen(entry);
      return true;
    case UserAction::LeaveFullScreen:
      leave_full_screen(entry);
      return true;
    case UserAction::LeaveElementFullScreen:
      leave_element_full_screen(entry);
      return true;
    default:
      return false;
  }
}

void element_full_screen_changed(WindowEntry& entry, bool contains) {
  ElementFullScreen& element = entry.full_screen.element;
  if (contains) {
    if (element.entered(entry.full_screen.window)) enter_full_screen(entry);
  } else if (element.left()) {
    leave_full_screen(entry);
  }
}

Key key_of_virtual_key(UINT virtual_key) {
  switch (virtual_key) {
    case VK_ESCAPE:
      return Key::Escape;
    case VK_F3:
      return Key::F3;
    case VK_F5:
      return Key::F5;
    case VK_F11:
      return Key::F11;
    case VK_LEFT:
      return Key::Left;
    case VK_RIGHT:
      return Key::Right;
    case VK_ADD:
      return Key::Plus;
    case VK_OEM_PLUS:
      return Key::Equal;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      return Key::Minus;
    case '0':
    case VK_NUMPAD0:
      return Key::Zero;
    case 'F':
      return Key::F;
    case 'G':
      return Key::G;
    case 'P':
      return Key::P;
    case 'R':
      return Key::R;
    case VK_BROWSER_BACK:
      return Key::BrowserBack;
    case VK_BROWSER_FORWARD:
      return Key::BrowserForward;
    case VK_BROWSER_REFRESH:
      return Key::BrowserRefresh;
    default:
      return Key::Other;
  }
}

Modifiers modifiers_held() {
  auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  return Modifiers{.control = held(VK_CONTROL),
                   .shift = held(VK_SHIFT),
                   .alt = held(VK_MENU),
                   .super = held(VK_LWIN) || held(VK_RWIN)};
}

}  // namespace pravela::shell::windows
