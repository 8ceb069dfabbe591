#!/usr/bin/python3
"""Stand-ins for the desktop's D-Bus services, on the test's private session bus.

    services.py watcher        a StatusNotifierWatcher: "registered SERVICE SENDER" per item
    services.py notifications  a notification server: "notify JSON" per Notify call
    services.py silent         a notification server that never answers Notify
    services.py markup         a notification server that reads bodies as markup, as most
                               desktops' do (it advertises body-markup, -hyperlinks, -images)

Each prints "ready" once its name is owned, then one line per event, flushed.
"""

import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER_XML = """<node><interface name='org.kde.StatusNotifierWatcher'>
<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>
<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>
<property name='RegisteredStatusNotifierItems' type='as' access='read'/>
<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>
<property name='ProtocolVersion' type='i' access='read'/>
</interface></node>"""

NOTIFICATIONS_XML = """<node><interface name='org.freedesktop.Notifications'>
<method name='Notify'>
<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>
<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>
<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>
</method>
<method name='GetCapabilities'><arg type='as' direction='out'/></method>
<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>
<arg type='s' direction='out'/><arg type='s' direction='out'/></method>
<method name='CloseNotification'><arg type='u' direction='in'/></method>
</interface></node>"""


def say(line):
    print(line, flush=True)


class Watcher:
    name = "org.kde.StatusNotifierWatcher"
    path = "/StatusNotifierWatcher"
    xml = WATCHER_XML

    def __init__(self):
        self.items = []

    def call(self, connection, sender, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            self.items.append(service)
            say("registered %s %s" % (service, sender))
        invocation.return_value(None)

    def get(self, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", self.items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)


class Notifications:
    name = "org.freedesktop.Notifications"
    path = "/org/freedesktop/Notifications"
    xml = NOTIFICATIONS_XML

    def __init__(self, silent=False, markup=False):
        self.silent = silent
        self.capabilities = (["body", "body-markup", "body-hyperlinks", "body-images"]
                             if markup else ["body"])
        self.held = []  # unanswered calls stay referenced, so GDBus does not answer them
        self.next_id = 1

    def call(self, connection, sender, method, parameters, invocation):
        if method == "Notify":
            app, replaces, icon, summary, body, actions, hints, timeout = parameters.unpack()
            say("notify " + json.dumps({"app": app, "replaces": replaces, "icon": icon,
                                        "summary": summary, "body": body, "actions": actions,
                                        "hints": hints, "timeout": timeout}))
            if self.silent:
                self.held.append(invocation)
                return
            invocation.return_value(GLib.Variant("(u)", (self.next_id,)))
            self.next_id += 1
        elif method == "GetCapabilities":
            say("capabilities")
            invocation.return_value(GLib.Variant("(as)", (self.capabilities,)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test", "test", "1", "1.2")))
        else:
            invocation.return_value(None)

    def get(self, name):
        return None


def main():
    kind = sys.argv[1]
    service = Watcher() if kind == "watcher" else Notifications(silent=(kind == "silent"),
                                                                markup=(kind == "markup"))
    node = Gio.DBusNodeInfo.new_for_xml(service.xml)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.register_object(
        service.path, node.interfaces[0],
        lambda c, sender, path, iface, method, params, inv: service.call(c, sender, method, params,
                                                                         inv),
        lambda c, sender, path, iface, name: service.get(name),
        None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(bus, service.name, Gio.BusNameOwnerFlags.NONE,
                                   lambda c, n: say("ready"), lambda c, n: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
