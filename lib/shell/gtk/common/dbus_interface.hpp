// D-Bus interfaces the shell exports, read from their introspection XML.
#pragma once

#include <gio/gio.h>

namespace pravela::shell::gtk {

// The first interface of the XML's node. The caller keeps it for the life of the process.
inline GDBusInterfaceInfo* first_interface_of(const char* introspection_xml) {
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection_xml, nullptr);
  GDBusInterfaceInfo* found = g_dbus_interface_info_ref(node->interfaces[0]);
  g_dbus_node_info_unref(node);
  return found;
}

}  // namespace pravela::shell::gtk
