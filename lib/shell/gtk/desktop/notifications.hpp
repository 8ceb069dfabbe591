// The notification facility: org.freedesktop.Notifications.Notify over D-Bus. Never libnotify's
// synchronous call: a server that never answers would hold the caller for 25 s.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include <gio/gio.h>

#include "desktop/notification_server.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell::gtk {

class Notifier {
 public:
  static constexpr std::chrono::milliseconds kTimeout{2'000};

  // The connection is asked for at each call (an error without a session bus).
  Notifier(std::string application_name, std::string desktop_entry,
           std::function<Result<GDBusConnection*>()> connection);

  // On the UI thread the request is only sent (answer: success); from any other thread the
  // caller waits for the server's answer, at most kTimeout, and gets its error text. Title and
  // body are shown as plain text (see notification_text.hpp).
  Status show(UiThread& ui, std::string_view title, std::string_view body);

 private:
  struct Request {
    std::string application_name;
    std::string desktop_entry;
    std::string title;
    std::string body;
    // Notify's arguments, the body in the form the server reads.
    GVariant* parameters(BodyReading reading) const;
  };

  std::string application_name_;
  std::string desktop_entry_;
  std::function<Result<GDBusConnection*>()> connection_;
  NotificationServer server_;
};

}  // namespace pravela::shell::gtk
