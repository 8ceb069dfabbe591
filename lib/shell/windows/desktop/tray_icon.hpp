// The tray icon: an icon in the notification area with its menu. A hidden top-level window of
// its own receives the icon's events and the menu's choice, and the taskbar's TaskbarCreated
// broadcast, on which the icon is added again (a restarted taskbar forgets every icon; a
// message-only window would never hear the broadcast).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "common/icons.hpp"
#include "desktop/notification_area.hpp"
#include "pravela/shell/app.hpp"
#include "pravela/shell/tray.hpp"

namespace pravela::shell::windows {

// The checks create_menu_item and create_menu make.

// A menu item's text for a Win32 menu: "&" doubled, which the menu would read as a mnemonic.
std::wstring menu_label(std::string_view text);

// What an event of the icon's callback message means to the program, for the icon's protocol
// version 4 (the event in the low word of lParam). nullopt: not an event the program hears.
std::optional<TrayIconEvent> tray_event(UINT event, PhysicalPosition at);

class TrayIcon {
 public:
  static constexpr UINT kIconId = 1;

  // UI thread. Fails when the window or the icon cannot be made.
  static Result<std::unique_ptr<TrayIcon>> build(TraySpec spec, App& app, NotificationArea& area);
  // Removes the icon.
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // The icon's identity for further Shell_NotifyIconW calls (balloons).
  HWND window() const { return window_; }
  NotificationArea& area() const { return area_; }

  // UI thread: what the callback message and the menu deliver (public for the tests' doubles).
  void on_icon_message(WPARAM wparam, LPARAM lparam);
  void on_taskbar_created();
  void open_menu(PhysicalPosition at);
  // Ticks or clears a check item of the menu.
  Status set_checked(std::string_view id, bool checked);

 private:
  TrayIcon(TraySpec spec, App& app, NotificationArea& area);
  Status add();
  NOTIFYICONDATAW icon_data() const;
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept;

  TraySpec spec_;
  App& app_;
  NotificationArea& area_;
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  IconHandle icon_;
  bool added_ = false;
};

}  // namespace pravela::shell::windows
