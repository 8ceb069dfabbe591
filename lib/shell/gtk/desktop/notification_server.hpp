// What the desktop's notification server makes of a body: plain text or markup. Asked of each
// owner of the service's name once, when a notification first needs it, and again after the
// name changes hands (a desktop restarted, another server took over).
#pragma once

#include <functional>
#include <memory>

#include <gio/gio.h>

#include "pravela/shell/rules/desktop/notification_text.hpp"

namespace pravela::shell::gtk {

class NotificationServer {
 public:
  NotificationServer();
  ~NotificationServer();
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  // From the first call on, owner changes of the service's name on this bus forget the answer.
  // Their news comes through the main context, which the UI thread runs.
  void watch(GDBusConnection* bus);

  // The current owner's reading; the caller waits for the question, at most timeout_ms. A
  // server that does not answer counts as one that reads markup: escaped text shows wrong at
  // worst, while markup from a page must never be read.
  BodyReading reading(GDBusConnection* bus, int timeout_ms);

  // The same for the UI thread, which never waits: `then` runs at once when the answer is
  // known, otherwise on the main context once the server has answered.
  void with_reading(GDBusConnection* bus, int timeout_ms, std::function<void(BodyReading)> then);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace pravela::shell::gtk
