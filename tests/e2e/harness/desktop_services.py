"""Desktop services on the world's private session bus, recording what programs ask of them:

- a notification server (org.freedesktop.Notifications) that keeps every Notify call; it can be
  told to answer, to fail, or never to answer (the program must not freeze on that);
- a StatusNotifierWatcher (org.kde.StatusNotifierWatcher) that is also the tray host: it keeps
  every item that registers, when its owner leaves, and the signals items send.

The records are read through test.pravela.E2E at /test/pravela/E2E (desktop.py is the client):
    Notifications() -> s   JSON list of {app_name, replaces_id, icon, summary, body, actions,
                           hints, timeout, sender, id, time}
    SetNotifyMode(s)       "answer" (default), "error" or "silent"
    Items() -> s           JSON list of {service, bus_name, owner, path, registered, unregistered}
    ItemSignals() -> s     JSON list of {member, interface, sender, path, time}
    Reset()                forgets notifications and signals (registered items stay), and
                           takes back every name Withdraw gave up
    Withdraw(s)            gives up a service's bus name (org.freedesktop.Notifications, or
                           org.kde.StatusNotifierWatcher with the host's name): a desktop
                           without it, until Offer(s) or Reset
    Offer(s)               takes the name back: the service appears (late)

    python3 -m harness.desktop_services --bus ADDRESS
"""

import argparse
import json
import os
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NOTIFICATIONS = "org.freedesktop.Notifications"
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPERTIES = "org.freedesktop.DBus.Properties"
RECORDER = "test.pravela.E2E"


def plain(value):
    """A D-Bus value as JSON-friendly Python; byte arrays as their length."""
    if isinstance(value, (dbus.Array, list)):
        if getattr(value, "signature", None) == "y":
            return {"bytes": len(value)}
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Struct, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath, dbus.Signature, str)):
        return str(value)
    if isinstance(value, (dbus.Double, float)):
        return float(value)
    if isinstance(value, dbus.ByteArray):
        return {"bytes": len(value)}
    return int(value)


class Records:
    def __init__(self):
        self.notifications = []
        self.items = []
        self.signals = []
        self.notify_mode = "answer"
        self.pending = []


class NotificationServer(dbus.service.Object):
    def __init__(self, bus, records):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.records = records
        self.next_id = 0

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u",
                         sender_keyword="sender", async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, icon, summary, body, actions, hints, timeout,
               sender=None, reply=None, error=None):
        self.next_id += 1
        self.records.notifications.append({
            "app_name": str(app_name), "replaces_id": int(replaces_id), "icon": str(icon),
            "summary": str(summary), "body": str(body), "actions": [str(a) for a in actions],
            "hints": plain(hints), "timeout": int(timeout), "sender": str(sender),
            "id": self.next_id, "time": time.time(), "mode": self.records.notify_mode})
        mode = self.records.notify_mode
        if mode == "error":
            error(dbus.DBusException("the test notification server refuses this one",
                                     name="org.freedesktop.Notifications.Error.Test"))
        elif mode == "silent":
            self.records.pending.append(reply)  # kept, never called
        else:
            reply(dbus.UInt32(self.next_id))

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "actions"]

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("pravela-e2e", "Pravela e2e", "1", "1.2")

    @dbus.service.method(NOTIFICATIONS, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, dbus.UInt32(3))

    @dbus.service.signal(NOTIFICATIONS, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass


class Watcher(dbus.service.Object):
    def __init__(self, bus, records):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.records = records
        bus.add_signal_receiver(self._owner_changed, "NameOwnerChanged",
                                "org.freedesktop.DBus", "org.freedesktop.DBus",
                                "/org/freedesktop/DBus")

    def _live(self):
        return [item for item in self.records.items if item["unregistered"] is None]

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # The argument is a bus name (the item at the usual path) or an object path (the item
        # of the caller at that path); both forms are in use.
        if service.startswith("/"):
            bus_name, path = str(sender), str(service)
        else:
            bus_name, path = str(service), "/StatusNotifierItem"
        owner = bus_name
        if not bus_name.startswith(":"):
            try:
                owner = str(self.bus.get_name_owner(bus_name))
            except (dbus.DBusException, ValueError):
                owner = str(sender)
        key = bus_name + path
        for item in self._live():
            if item["service"] == key:
                return
        self.records.items.append({"service": key, "bus_name": bus_name, "owner": owner,
                                   "path": path, "sender": str(sender),
                                   "registered": time.time(), "unregistered": None})
        self.StatusNotifierItemRegistered(key)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def _properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array([i["service"] for i in self._live()],
                                                        signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        properties = self._properties()
        if interface != WATCHER or name not in properties:
            raise dbus.DBusException(f"no property {interface}.{name}",
                                     name="org.freedesktop.DBus.Error.UnknownProperty")
        return properties[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self._properties() if interface == WATCHER else {}

    @dbus.service.method(PROPERTIES, in_signature="ssv", out_signature="")
    def Set(self, interface, name, value):
        raise dbus.DBusException("read-only", name="org.freedesktop.DBus.Error.PropertyReadOnly")

    def _owner_changed(self, name, old_owner, new_owner):
        if new_owner or not old_owner:
            return
        for item in self._live():
            if old_owner in (item["owner"], item["sender"]) or name == item["bus_name"]:
                item["unregistered"] = time.time()
                self.StatusNotifierItemUnregistered(item["service"])


class Recorder(dbus.service.Object):
    def __init__(self, bus, records, names):
        super().__init__(bus, "/test/pravela/E2E")
        self.records = records
        self.names = names  # ServiceNames

    @dbus.service.method(RECORDER, in_signature="", out_signature="s")
    def Notifications(self):
        return json.dumps(self.records.notifications)

    @dbus.service.method(RECORDER, in_signature="s", out_signature="")
    def SetNotifyMode(self, mode):
        if mode not in ("answer", "error", "silent"):
            raise dbus.DBusException(f"unknown mode {mode}")
        self.records.notify_mode = str(mode)

    @dbus.service.method(RECORDER, in_signature="", out_signature="s")
    def Items(self):
        return json.dumps(self.records.items)

    @dbus.service.method(RECORDER, in_signature="", out_signature="s")
    def ItemSignals(self):
        return json.dumps(self.records.signals)

    @dbus.service.method(RECORDER, in_signature="", out_signature="")
    def Reset(self):
        self.records.notifications.clear()
        self.records.signals.clear()
        self.records.notify_mode = "answer"
        for service in SERVICES:
            self.names.offer(service)

    @dbus.service.method(RECORDER, in_signature="s", out_signature="")
    def Withdraw(self, service):
        self.names.withdraw(str(service))

    @dbus.service.method(RECORDER, in_signature="s", out_signature="")
    def Offer(self, service):
        self.names.offer(str(service))


# The services a test can take away and bring back; the watcher goes with its host.
SERVICES = (NOTIFICATIONS, WATCHER)


class ServiceNames:
    """The bus names of the services, held while they are offered."""

    def __init__(self, bus):
        self.bus = bus
        self.held = {}
        self.host = f"org.kde.StatusNotifierHost-{os.getpid()}"

    def _names(self, service):
        if service not in SERVICES:
            raise dbus.DBusException(f"unknown service {service}")
        return (service, self.host) if service == WATCHER else (service,)

    def offer(self, service):
        for name in self._names(service):
            if name not in self.held:
                self.held[name] = dbus.service.BusName(name, self.bus, do_not_queue=True)

    def withdraw(self, service):
        for name in self._names(service):
            # The last reference to a BusName gives the name up as it goes.
            self.held.pop(name, None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bus", default=os.environ.get("DBUS_SESSION_BUS_ADDRESS"))
    args = parser.parse_args()
    if not args.bus:
        sys.exit("no bus address")
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.bus)
    records = Records()

    def on_signal(*_args, member=None, interface=None, sender=None, path=None):
        records.signals.append({"member": str(member), "interface": str(interface),
                                "sender": str(sender), "path": str(path), "time": time.time()})

    for interface in (ITEM, "com.canonical.dbusmenu"):
        bus.add_signal_receiver(on_signal, dbus_interface=interface, member_keyword="member",
                                interface_keyword="interface", sender_keyword="sender",
                                path_keyword="path")
    names = ServiceNames(bus)
    keep = [NotificationServer(bus, records), Watcher(bus, records),
            Recorder(bus, records, names)]
    # Names last: a program that sees them may call at once.
    for service in SERVICES:
        names.offer(service)
    recorder = dbus.service.BusName(RECORDER, bus, do_not_queue=True)
    GLib.MainLoop().run()
    del keep, names, recorder  # held until here: a collected BusName gives its name up


if __name__ == "__main__":
    main()
