/*
 * Forwards each request to Shell_NotifyIconW and turns its BOOL into a bool, through one object
 * without state that its callers share.
 */
#include "desktop/notification_area.hpp"

namespace pravela::shell::windows {
namespace {

class SystemNotificationArea final : public NotificationArea {
 public:
  bool notify_icon(DWORD message, NOTIFYICONDATAW& data) override {
    return Shell_NotifyIconW(message, &data) != FALSE;
  }
};

}  // namespace

NotificationArea& system_notification_area() {
  static SystemNotificationArea area;
  return area;
}

}  // namespace pravela::shell::windows
