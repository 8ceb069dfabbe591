// What the two halves of the Windows shell share: the application side (facilities, tray, loop)
// fills one ShellContext at start; the window side (windows, views, channel, hooks) reads it.
// Everything here is used on the UI thread unless it says otherwise.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <windows.h>

#include "pravela/shell/app.hpp"
#include "pravela/shell/geometry.hpp"
#include "pravela/shell/plumbing/permissions.hpp"
#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell::windows {

class TaskbarOverlay;
class WindowIcons;
class ZoomMemory;

struct ShellContext {
  App* app = nullptr;
  std::string identifier;  // the program's: its folders and files are named after it
  PermissionTable permissions;
  CommandHandler command_handler;
  UiThreadCommands ui_thread_commands;
  WindowListener window_listener;
  WindowIcons* window_icons = nullptr;  // every window's, big and small per DPI; the app's
  TaskbarOverlay* overlay = nullptr;    // the taskbar buttons' overlay icons
  ZoomMemory* zoom = nullptr;           // each principal window's zoom; none: not remembered

  // The UI thread's loop, and the worker pool that runs admitted host commands.
  UiThread* ui = nullptr;
  std::function<void(std::function<void()>)> spawn;

  // Set by the placement component: called once a window is made, before it is first shown.
  std::function<void(const std::string& label, HWND window)> on_window_created;
  // The system is ending the session: the program winds down now, as on any exit.
  std::function<void()> on_session_end;
};

}  // namespace pravela::shell::windows
