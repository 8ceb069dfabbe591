/*
 * Shows a balloon by modifying an icon that is already in the notification area: the tray icon
 * when its window exists, otherwise an icon of the notifier's own on a hidden window made at first
 * need. The request is copied and carried out on the UI thread, where that window and its flag are
 * used. The own icon is added before the balloon and deleted when the shell reports the balloon's
 * end, so the next request adds it again, while the window stays until the destructor.
 */
#include "desktop/notifier.hpp"

#include "common/wide.hpp"

namespace pravela::shell::windows {
namespace {

constexpr wchar_t kClassName[] = L"Pravela.Notifier";
constexpr UINT kBalloonMessage = WM_APP + 4;

// Registered once per process; a failure (0) is kept as well, so later calls fail the same way.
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

// Adds to uFlags rather than setting it, so flags the caller has put there survive.
void fill_balloon(NOTIFYICONDATAW& data, std::string_view title, std::string_view body) {
  data.uFlags |= NIF_INFO;
  copy_to_field(data.szInfoTitle, title);
  copy_to_field(data.szInfo, body);
  // An empty body is how a balloon is taken down: a notification always says something.
  if (data.szInfo[0] == L'\0') copy_to_field(data.szInfo, " ");
}

Notifier::Notifier(NotificationArea& area, TrayWindow tray, const RgbaImage* icon)
    : area_(area), tray_(std::move(tray)) {
  // An image that makes no icon is not an error: icon_ stays empty and the flags further down
  // leave the picture out.
  if (icon != nullptr) {
    if (Result<IconHandle> made = icon_from_image(*icon)) icon_ = std::move(*made);
  }
}

Notifier::~Notifier() {
  // The icon is known to the shell by its window and id, so it goes while the window still exists.
  remove_own_icon();
  if (own_window_ != nullptr) {
    SetWindowLongPtrW(own_window_, GWLP_USERDATA, 0);
    DestroyWindow(own_window_);
  }
}

Status Notifier::show(UiThread& ui, std::string_view title, std::string_view body) {
  std::string title_text(title);
  std::string body_text(body);
  return run_on_ui(ui, [&] { return show_on_ui(title_text, body_text); });
}

Status Notifier::show_on_ui(std::string_view title, std::string_view body) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  HWND tray = tray_ ? tray_() : nullptr;
  if (tray != nullptr) {
    // NIM_MODIFY finds its icon by window and id together, so both have to be the ones the icon
    // was added with.
    data.hWnd = tray;
    data.uID = 1;  // the tray icon's own id
  } else {
    if (Status ready = ensure_own_icon(); !ready) return ready;
    data.hWnd = own_window_;
    data.uID = kOwnIconId;
  }
  fill_balloon(data, title, body);
  // NIIF_USER makes the shell take the picture from hBalloonIcon, so it is set only when there is
  // one.
  data.dwInfoFlags = NIIF_RESPECT_QUIET_TIME | (icon_ ? NIIF_USER | NIIF_LARGE_ICON : NIIF_NONE);
  data.hBalloonIcon = icon_.get();
  if (!area_.notify_icon(NIM_MODIFY, data)) {
    return fail("the notification area did not take the notification");
  }
  return {};
}

Status Notifier::ensure_own_icon() {
  if (own_window_ == nullptr) {
    if (register_class() == 0) return fail(last_error_text("the notification window class"));
    own_window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (own_window_ == nullptr) return fail(last_error_text("the notification window"));
    SetWindowLongPtrW(own_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(own_window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
  }
  // The window outlives the icon: after a balloon has ended, only the icon is added again.
  if (own_icon_added_) return {};
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = own_window_;
  data.uID = kOwnIconId;
  data.uFlags = NIF_MESSAGE | (icon_ ? NIF_ICON : 0);
  data.uCallbackMessage = kBalloonMessage;
  data.hIcon = icon_.get();
  if (!area_.notify_icon(NIM_ADD, data)) return fail("the notification area is not there");
  own_icon_added_ = true;
  // Version 4 puts the event in the low word of lParam, where procedure reads it; it can only be
  // set on an icon already added.
  data.uVersion = NOTIFYICON_VERSION_4;
  area_.notify_icon(NIM_SETVERSION, data);
  return {};
}

void Notifier::remove_own_icon() {
  if (!own_icon_added_) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = own_window_;
  data.uID = kOwnIconId;
  area_.notify_icon(NIM_DELETE, data);
  own_icon_added_ = false;
}

LRESULT CALLBACK Notifier::procedure(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) noexcept {
  auto* self = reinterpret_cast<Notifier*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && message == kBalloonMessage) {
    // The stand-in icon lives as long as its balloon.
    UINT event = LOWORD(lparam);
    if (event == NIN_BALLOONTIMEOUT || event == NIN_BALLOONUSERCLICK || event == NIN_BALLOONHIDE) {
      self->remove_own_icon();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace pravela::shell::windows
