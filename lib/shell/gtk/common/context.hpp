// What the two halves of the GTK shell share: the application side (GtkApplication, facilities,
// tray) builds one ShellContext at start; the web-view side (windows, views, channel, hooks)
// reads it. Everything here is used on the UI thread unless it says otherwise.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "pravela/shell/app.hpp"
#include "pravela/shell/geometry.hpp"
#include "pravela/shell/plumbing/permissions.hpp"
#include "pravela/shell/plumbing/tasks.hpp"

namespace pravela::shell::gtk {

// A window's placement as the shell tracks it while it is on screen (GTK forgets a hidden
// window's position, so the last on-screen values are kept).
struct TrackedPlacement {
  PhysicalPosition position;
  PhysicalSize inner_size;
  PhysicalPosition position_before_maximize;
  bool maximized = false;
  bool decorated = true;
  bool fullscreen = false;
  bool visible = true;
};

class ZoomMemory;  // each principal window's zoom, remembered across restarts

struct ShellContext {
  App* app = nullptr;
  PermissionTable permissions;
  CommandHandler command_handler;
  UiThreadCommands ui_thread_commands;
  WindowListener window_listener;
  std::vector<RgbaImage> default_icons;  // the application icon at every size it has
  std::string identifier;  // the application identifier (desktop entry name, config folder)

  // The UI thread's loop, and the worker pool that runs admitted host commands.
  UiThread* ui = nullptr;
  std::function<void(std::function<void()>)> spawn;

  // Set by the placement component: called once a window is realized (to restore a remembered
  // placement) and whenever its tracked placement changes.
  std::function<void(const std::string& label, GtkWindow* window)> on_window_created;
  std::function<void(const std::string& label, const TrackedPlacement& placement)>
      on_placement_changed;

  // Set by the application; without it zoom is not remembered.
  ZoomMemory* zoom = nullptr;

  // The application object, registered under the identifier (set before the table is made).
  GtkApplication* application = nullptr;
};

}  // namespace pravela::shell::gtk
