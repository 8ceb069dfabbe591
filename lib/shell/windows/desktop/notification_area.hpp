// The notification area of the taskbar, behind an interface: the tray icon and the balloon
// notifications talk to Shell_NotifyIconW through it, and tests put a recording double in its
// place where the system shows nothing that a test could read.
#pragma once

#include <windows.h>

#include <shellapi.h>

namespace pravela::shell::windows {

class NotificationArea {
 public:
  virtual ~NotificationArea() = default;
  // One Shell_NotifyIconW call (NIM_ADD, NIM_MODIFY, NIM_DELETE, NIM_SETVERSION); true on success.
  virtual bool notify_icon(DWORD message, NOTIFYICONDATAW& data) = 0;
};

// The system's own.
NotificationArea& system_notification_area();

}  // namespace pravela::shell::windows
