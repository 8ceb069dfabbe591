// The notification facility: the notification area's balloon, which Windows 10 and 11 show as a
// toast attributed to the application (its AppUserModelID, set on the process at start). The
// toast interfaces themselves are WinRT, whose headers this toolchain does not have.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <windows.h>

#include "common/icons.hpp"
#include "desktop/notification_area.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell::windows {

// A balloon's fields, cut to what the notification area holds (63 and 255 UTF-16 units), on a
// character boundary.
void fill_balloon(NOTIFYICONDATAW& data, std::string_view title, std::string_view body);

class Notifier {
 public:
  static constexpr UINT kOwnIconId = 2;

  // The tray icon's window when there is one: a balloon comes from the application's own
  // icon. Without it the notifier shows a short-lived icon of its own for the balloon.
  using TrayWindow = std::function<HWND()>;

  Notifier(NotificationArea& area, TrayWindow tray, const RgbaImage* icon);
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // Any thread: the request runs on the UI thread; the answer is whether the notification area
  // took it (it never waits for the user).
  Status show(UiThread& ui, std::string_view title, std::string_view body);

 private:
  Status show_on_ui(std::string_view title, std::string_view body);
  Status ensure_own_icon();
  void remove_own_icon();
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept;

  NotificationArea& area_;
  TrayWindow tray_;
  IconHandle icon_;
  HWND own_window_ = nullptr;  // UI thread
  bool own_icon_added_ = false;
};

}  // namespace pravela::shell::windows
