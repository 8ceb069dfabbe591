// What the shell's own tests change in the Windows shell: stand-ins for the system's notification
// area and taskbar, whose effects Wine does not show, and a start without a web view where no
// runtime can be had. The program uses the defaults.
#pragma once

#include <memory>

#include "pravela/shell/app.hpp"

namespace pravela::shell::windows {

class NotificationArea;
class TaskbarOverlay;

struct ShellOptions {
  NotificationArea* notification_area = nullptr;  // the system's when null
  TaskbarOverlay* taskbar_overlay = nullptr;      // the system's when null
  // Without a WebView2 runtime the program cannot start (the default); the shell's tests build
  // windows without views instead.
  bool web_view_required = true;
};

std::unique_ptr<AppBuilder> make_app_builder(ShellOptions options);

}  // namespace pravela::shell::windows
