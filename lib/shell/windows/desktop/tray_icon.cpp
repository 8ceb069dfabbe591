/*
 * Puts an icon in the notification area and turns the shell's messages about it into calls to the
 * program's handlers. build makes the window, the menu and the picture, and adds the icon last.
 * From then on procedure passes the icon's messages to on_icon_message, which opens the menu or
 * delivers an event, and the taskbar's restart to on_taskbar_created, which adds the icon again. A
 * menu command is the item's position in spec_.menu.items plus one, so that list has to keep its
 * order while the menu lives.
 */
#include "desktop/tray_icon.hpp"

#include <windowsx.h>

#include <set>

#include "common/wide.hpp"
#include "pravela/shell/rules/window/icon_choice.hpp"

namespace pravela::shell::windows {
namespace {

constexpr wchar_t kClassName[] = L"Pravela.Tray";
constexpr UINT kIconMessage = WM_APP + 3;
// Menu commands are item positions from here on; 0 is "nothing chosen".
constexpr UINT kFirstCommand = 1;

// The number is chosen by the system at run time, the same for every program that registers this
// string, so it cannot be a constant or a case label.
UINT taskbar_created_message() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

ATOM register_class() {
  static const ATOM atom = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    return RegisterClassExW(&window_class);
  }();
  return atom;
}

}  // namespace

// A single ampersand in a menu marks the next letter as its access key, so each is doubled: "Save
// & quit" becomes "Save && quit" and shows as written.
std::wstring menu_label(std::string_view text) {
  std::wstring label;
  for (wchar_t c : to_wide(text)) {
    label += c;
    if (c == L'&') label += L'&';
  }
  return label;
}

// Hover and move events carry no button. The release that follows a double click arrives as an
// ordinary button-up and is reported as a Click.
std::optional<TrayIconEvent> tray_event(UINT event, PhysicalPosition at) {
  auto click = [&](TrayEventKind kind, MouseButton button, ButtonState state) {
    return TrayIconEvent{.kind = kind, .button = button, .state = state, .position = at};
  };
  switch (event) {
    case WM_LBUTTONDOWN:
      return click(TrayEventKind::Click, MouseButton::Left, ButtonState::Pressed);
    case WM_LBUTTONUP:
      return click(TrayEventKind::Click, MouseButton::Left, ButtonState::Released);
    case WM_RBUTTONDOWN:
      return click(TrayEventKind::Click, MouseButton::Right, ButtonState::Pressed);
    case WM_RBUTTONUP:
      return click(TrayEventKind::Click, MouseButton::Right, ButtonState::Released);
    case WM_MBUTTONDOWN:
      return click(TrayEventKind::Click, MouseButton::Middle, ButtonState::Pressed);
    case WM_MBUTTONUP:
      return click(TrayEventKind::Click, MouseButton::Middle, ButtonState::Released);
    case WM_LBUTTONDBLCLK:
      return click(TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Pressed);
    case WM_RBUTTONDBLCLK:
      return click(TrayEventKind::DoubleClick, MouseButton::Right, ButtonState::Pressed);
    case WM_MBUTTONDBLCLK:
      return click(TrayEventKind::DoubleClick, MouseButton::Middle, ButtonState::Pressed);
    case WM_MOUSEMOVE:
      return TrayIconEvent{.kind = TrayEventKind::Move, .position = at};
    case NIN_POPUPOPEN:
      return TrayIconEvent{.kind = TrayEventKind::Enter, .position = at};
    case NIN_POPUPCLOSE:
      return TrayIconEvent{.kind = TrayEventKind::Leave, .position = at};
    default:
      return std::nullopt;  // NIN_SELECT, NIN_KEYSELECT, WM_CONTEXTMENU, balloon events
  }
}

TrayIcon::TrayIcon(TraySpec spec, App& app, NotificationArea& area)
    : spec_(std::move(spec)), app_(app), area_(area) {}

Result<std::unique_ptr<TrayIcon>> TrayIcon::build(TraySpec spec, App& app, NotificationArea& area) {
  if (register_class() == 0) return fail(last_error_text("the tray window class"));
  // From here a failed step destroys the half-built tray; the destructor tests each part before it
  // frees it.
  std::unique_ptr<TrayIcon> tray(new TrayIcon(std::move(spec), app, area));
  // Top-level but never shown: only such a window hears TaskbarCreated.
  tray->window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
  if (tray->window_ == nullptr) return fail(last_error_text("the tray window"));
  // The window keeps a bare pointer, so the object must stay at this address: it lives on the heap
  // and only its unique_ptr moves. The procedure is exchanged after the pointer is set; messages
  // sent during creation went to DefWindowProcW.
  SetWindowLongPtrW(tray->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tray.get()));
  SetWindowLongPtrW(tray->window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
  // The taskbar runs at medium integrity like us, but an elevated one would filter the message.
  ChangeWindowMessageFilterEx(tray->window_, taskbar_created_message(), MSGFLT_ALLOW, nullptr);

  tray->menu_ = CreatePopupMenu();
  if (tray->menu_ == nullptr) return fail(last_error_text("the tray menu"));
  UINT command = kFirstCommand;
  for (const MenuItem& item : tray->spec_.menu.items) {
    std::wstring label = menu_label(item.text);
    UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED) |
                 (item.checked.value_or(false) ? MF_CHECKED : MF_UNCHECKED);
    // Items 0, 1 and 2 get commands 1, 2 and 3; open_menu and set_checked count on this.
    if (!AppendMenuW(tray->menu_, flags, command++, label.c_str())) {
      return fail(last_error_text("the tray menu item " + item.id));
    }
  }
  // The notification area takes one small icon: the size nearest its slot at the system's DPI.
  // An image the system cannot take leaves the icon without one, as the program expects.
  const int slot = GetSystemMetrics(SM_CXSMICON);
  if (const RgbaImage* image =
          icon_for_side(tray->spec_.images, static_cast<std::uint32_t>(slot > 0 ? slot : 16))) {
    if (Result<IconHandle> icon = icon_from_image(*image)) tray->icon_ = std::move(*icon);
  }
  // Last, because clicks can arrive as soon as the icon is there, and they need the menu.
  if (Status added = tray->add(); !added) return failure_of(added);
  return tray;
}

TrayIcon::~TrayIcon() {
  // The icon goes before the window that identifies it. The menu is not attached to the window, so
  // it needs its own DestroyMenu.
  if (added_) {
    NOTIFYICONDATAW data = icon_data();
    area_.notify_icon(NIM_DELETE, data);
  }
  if (menu_ != nullptr) DestroyMenu(menu_);
  if (window_ != nullptr) {
    // DestroyWindow still sends messages; with the pointer cleared, procedure leaves them to
    // DefWindowProcW instead of an object being destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

NOTIFYICONDATAW TrayIcon::icon_data() const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kIconId;
  return data;
}

Status TrayIcon::add() {
  NOTIFYICONDATAW data = icon_data();
  // Under version 4 the shell shows the plain tooltip only when NIF_SHOWTIP asks for it.
  data.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP | (icon_ ? NIF_ICON : 0);
  data.uCallbackMessage = kIconMessage;
  data.hIcon = icon_.get();
  copy_to_field(data.szTip, spec_.tooltip);
  if (!area_.notify_icon(NIM_ADD, data)) return fail("the notification area refused the tray icon");
  added_ = true;
  // Version 4: the event in the low word, the pointer's place in wParam, hover events.
  data.uVersion = NOTIFYICON_VERSION_4;
  // The version belongs to the icon just added, so it is set after every NIM_ADD, also after a
  // taskbar restart.
  area_.notify_icon(NIM_SETVERSION, data);
  return {};
}

// The new taskbar does not know the old icon. If adding fails, added_ stays false, the destructor
// has nothing to delete, and the next such message tries again.
void TrayIcon::on_taskbar_created() {
  added_ = false;
  ignore(add());
}

void TrayIcon::on_icon_message(WPARAM wparam, LPARAM lparam) {
  const UINT event = LOWORD(lparam);
  // The macros keep the sign, which monitors left of or above the primary one need: a low word of
  // 0xFF38 is x = -200.
  const PhysicalPosition at{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)};
  // The shell's own part: the menu, on the context-menu gesture (right button, or the menu key),
  // and on a left click when the tray was built to open it that way.
  if (event == WM_CONTEXTMENU || (spec_.menu_on_left_click && event == WM_LBUTTONUP)) open_menu(at);
  if (std::optional<TrayIconEvent> delivered = tray_event(event, at)) {
    if (spec_.on_icon_event) spec_.on_icon_event(app_, *delivered);
  }
}

void TrayIcon::open_menu(PhysicalPosition at) {
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(window_);
  // Runs its own message loop until the menu closes. TPM_RETURNCMD makes the result the chosen
  // command, or 0 when the menu was dismissed.
  UINT command = static_cast<UINT>(TrackPopupMenuEx(
      menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, window_, nullptr));
  // An empty message to the window after the menu closes; without it the next menu may vanish as
  // soon as it opens.
  PostMessageW(window_, WM_NULL, 0, 0);
  // Command 3 is item 2; 0 or a number past the list reports nothing.
  if (command < kFirstCommand || command - kFirstCommand >= spec_.menu.items.size()) return;
  const std::string id = spec_.menu.items[command - kFirstCommand].id;
  if (spec_.on_menu_event) spec_.on_menu_event(app_, id);
}

// Choosing an item does not change its mark: open_menu only reports the id, and the program sets
// the mark here. The first item with the id counts.
Status TrayIcon::set_checked(std::string_view id, bool checked) {
  for (std::size_t i = 0; i < spec_.menu.items.size(); ++i) {
    MenuItem& item = spec_.menu.items[i];
    if (item.id != id) continue;
    if (!item.checked) return fail("menu item \"" + item.id + "\" is not a check item");
    auto command = static_cast<UINT>(kFirstCommand + i);
    // CheckMenuItem returns the former state, so only -1 is a failure. The stored item changes
    // after the menu did, which keeps the two alike.
    if (CheckMenuItem(menu_, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)) ==
        static_cast<DWORD>(-1)) {
      return fail("the tray menu item " + item.id + " is missing");
    }
    item.checked = checked;
    return {};
  }
  return fail("no menu item \"" + std::string(id) + "\"");
}

// The system calls this, and an exception leaving a noexcept function would end the process, so
// the handlers run inside guarded.
LRESULT CALLBACK TrayIcon::procedure(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) noexcept {
  auto* self = reinterpret_cast<TrayIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && message == kIconMessage) {
    guarded([&] { self->on_icon_message(wparam, lparam); });
    return 0;
  }
  if (self != nullptr && message == taskbar_created_message()) {
    guarded([&] { self->on_taskbar_created(); });
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace pravela::shell::windows
