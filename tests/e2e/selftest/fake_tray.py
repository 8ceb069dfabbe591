"""A tray item shaped like the program's (StatusNotifierItem + dbusmenu with "Abrir a Pravela"
and "Sair"), used only to prove the test tray host works before any program does.

Prints one line per event it receives: "activate X Y", "menu open"; "Sair" prints "menu quit"
and exits 0.
"""

import sys

import gi

gi.require_version("Dbusmenu", "0.4")
from gi.repository import Dbusmenu, Gio, GLib  # noqa: E402

ITEM_XML = """
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="SecondaryActivate">
      <arg type="i" direction="in"/><arg type="i" direction="in"/>
    </method>
    <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>
"""


def main():
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def say(text):
        print(text, flush=True)

    def on_call(_conn, _sender, _path, _iface, method, params, invocation):
        if method == "Activate":
            say("activate %d %d" % params.unpack())
        invocation.return_value(None)

    icon = GLib.Variant("a(iiay)", [(2, 2, bytes([255, 0, 0, 0] * 4))])
    properties = {
        "Category": GLib.Variant("s", "ApplicationStatus"),
        "Id": GLib.Variant("s", "pravela"),
        "Title": GLib.Variant("s", "Pravela"),
        "Status": GLib.Variant("s", "Active"),
        "ToolTip": GLib.Variant("(sa(iiay)ss)", ("", [], "Pravela", "")),
        "IconPixmap": icon,
        "ItemIsMenu": GLib.Variant("b", False),
        "Menu": GLib.Variant("o", "/MenuBar"),
    }
    node = Gio.DBusNodeInfo.new_for_xml(ITEM_XML)
    bus.register_object("/StatusNotifierItem", node.interfaces[0], on_call,
                        lambda *args: properties[args[4]], None)

    server = Dbusmenu.Server.new("/MenuBar")
    root = Dbusmenu.Menuitem.new()
    for key, label in (("open", "Abrir a Pravela"), ("quit", "Sair")):
        item = Dbusmenu.Menuitem.new()
        item.property_set(Dbusmenu.MENUITEM_PROP_LABEL, label)

        def clicked(_item, _timestamp, key=key):
            say(f"menu {key}")
            if key == "quit":
                loop.quit()
        item.connect(Dbusmenu.MENUITEM_SIGNAL_ITEM_ACTIVATED, clicked)
        root.child_append(item)
    server.set_root(root)

    bus.call_sync("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                  "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                  GLib.Variant("(s)", (bus.get_unique_name(),)), None,
                  Gio.DBusCallFlags.NONE, 5000, None)
    say("registered")
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
