// The shell's GtkApplication: the identifier's claim on the session bus, and the display.
//
// Three things GtkApplication does not offer are added by a small subclass: extra D-Bus objects
// exported before the name is requested (so a second launch never finds the name without the
// object that receives its command line), and a display that may be missing (GtkApplication's
// own start-up ends the process with "cannot open display"), and activation through the standard
// interfaces handed to the shell instead of a GLib warning.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {

struct ApplicationHooks {
  // Called while the application registers, before it asks for its name; false fails the
  // registration with the error set.
  std::function<bool(GDBusConnection* connection, GError** error)> export_objects;
  std::function<void(GDBusConnection* connection)> unexport_objects;
  // The standard activation interfaces on the bus (org.freedesktop.Application and
  // org.gtk.Application), which desktops and launchers use to bring a running program forward:
  // Activate, and Open with its URIs; each with the launcher's startup-notification id, if any.
  std::function<void(const std::string& startup_id)> activated;
  std::function<void(const std::vector<std::string>& uris, const std::string& startup_id)> opened;
};

// A new application object (not registered yet). The hooks must outlive it.
GObjectPtr<GtkApplication> new_shell_application(const std::string& identifier,
                                                 GApplicationFlags flags, ApplicationHooks* hooks);

// After a registration that made this process the primary (or a non-unique) instance: whether
// GTK could open the display during start-up.
bool display_opened(GtkApplication* application);

// The object path GApplication derives from an identifier.
std::string object_path_for(const std::string& identifier);

}  // namespace pravela::shell::gtk
