"""The tests' side of the desktop services (desktop_services.py): recorded notifications, and
the tray as a host sees it: an item's properties, a left click (Activate), its menu through
com.canonical.dbusmenu, and a click on a menu item."""

import json
import time

import dbus

from harness.desktop_services import (ITEM, NOTIFICATIONS, PROPERTIES, RECORDER,  # noqa: F401
                                      WATCHER, plain)
from harness.procs import wait_until

DBUSMENU = "com.canonical.dbusmenu"


class Desktop:
    def __init__(self, bus_address):
        self.bus = dbus.bus.BusConnection(bus_address)
        self._recorder = None

    @property
    def recorder(self):
        if self._recorder is None:
            proxy = self.bus.get_object(RECORDER, "/test/pravela/E2E")
            self._recorder = dbus.Interface(proxy, RECORDER)
        return self._recorder

    def ready(self):
        try:
            return all(self.bus.name_has_owner(name) for name in
                       (RECORDER, "org.freedesktop.Notifications", "org.kde.StatusNotifierWatcher"))
        except dbus.DBusException:
            return False

    def reset(self):
        self.recorder.Reset()

    def name_owned(self, name):
        return bool(self.bus.name_has_owner(name))

    def withdraw(self, service):
        """A desktop without `service` (NOTIFICATIONS or WATCHER) until offer() or reset()."""
        self.recorder.Withdraw(service)
        wait_until(lambda: not self.name_owned(service), 5, what=f"{service} to leave the bus")

    def offer(self, service):
        """`service` appears on the bus (again)."""
        self.recorder.Offer(service)
        wait_until(lambda: self.name_owned(service), 5, what=f"{service} on the bus")

    # -- notifications ---------------------------------------------------------------------
    def notifications(self):
        return json.loads(str(self.recorder.Notifications()))

    def wait_notifications(self, count, timeout=10):
        """The list once it holds at least `count` notifications."""
        return wait_until(lambda: (lambda n: n if len(n) >= count else None)(self.notifications()),
                          timeout, what=f"{count} notification(s)")

    def set_notify_mode(self, mode):
        """"answer", "error" (Notify fails) or "silent" (Notify never answers)."""
        self.recorder.SetNotifyMode(mode)

    # -- tray ------------------------------------------------------------------------------
    def tray_items(self, live=True):
        items = json.loads(str(self.recorder.Items()))
        return [i for i in items if (i["unregistered"] is None) == live] if live is not None \
            else items

    def item_signals(self):
        return json.loads(str(self.recorder.ItemSignals()))

    def wait_tray_item(self, item_id=None, timeout=20):
        """The registered tray item whose Id property is `item_id` (any item when None)."""
        def find():
            for record in self.tray_items():
                item = TrayItem(self.bus, record)
                try:
                    if item_id is None or item.property("Id") == item_id:
                        return item
                except dbus.DBusException:
                    continue
            return None
        return wait_until(find, timeout, what=f"tray item {item_id!r}")


class TrayItem:
    def __init__(self, bus, record):
        self.bus = bus
        self.record = record
        self.proxy = bus.get_object(record["owner"], record["path"], introspect=False)

    def properties(self):
        values = self.proxy.GetAll(ITEM, dbus_interface=PROPERTIES)
        return {str(k): plain(v) for k, v in values.items()}

    def property(self, name):
        return plain(self.proxy.Get(ITEM, name, dbus_interface=PROPERTIES))

    def icon_sizes(self):
        return [(w, h) for w, h, _data in self.property("IconPixmap")]

    def icon_pixmaps(self):
        """IconPixmap with its pixels: (width, height, [ARGB, ...]) per size, as window.icons()."""
        value = self.proxy.Get(ITEM, "IconPixmap", dbus_interface=PROPERTIES, byte_arrays=True)
        return [(int(w), int(h), [int.from_bytes(data[i:i + 4], "big")
                                  for i in range(0, len(data), 4)])
                for w, h, data in value]

    def activate(self, x=0, y=0):
        """What a host does on a left click."""
        self.proxy.Activate(dbus.Int32(x), dbus.Int32(y), dbus_interface=ITEM)

    def secondary_activate(self, x=0, y=0):
        self.proxy.SecondaryActivate(dbus.Int32(x), dbus.Int32(y), dbus_interface=ITEM)

    def context_menu(self, x=0, y=0):
        self.proxy.ContextMenu(dbus.Int32(x), dbus.Int32(y), dbus_interface=ITEM)

    def _menu(self):
        path = self.property("Menu")
        return self.bus.get_object(self.record["owner"], path, introspect=False)

    def menu(self):
        """The menu as a host shows it: [{id, label, enabled, visible, type, children}]."""
        menu = self._menu()
        menu.AboutToShow(dbus.Int32(0), dbus_interface=DBUSMENU)
        _revision, layout = menu.GetLayout(dbus.Int32(0), dbus.Int32(-1), dbus.Array([], "s"),
                                           dbus_interface=DBUSMENU)
        return [_entry(child) for child in layout[2]]

    def click(self, label):
        """Clicks the menu entry whose label (mnemonic underscores removed) is `label`."""
        entries = [e for e in self.menu() if e["label"] == label]
        if len(entries) != 1:
            raise AssertionError(f"menu has {len(entries)} entries labelled {label!r}: "
                                 f"{self.menu()}")
        self._menu().Event(dbus.Int32(entries[0]["id"]), "clicked",
                           dbus.Int32(0, variant_level=1), dbus.UInt32(int(time.time())),
                           dbus_interface=DBUSMENU)


def _entry(node):
    node_id, props, children = node
    props = plain(props)
    return {
        "id": int(node_id),
        "label": props.get("label", "").replace("_", ""),
        "enabled": props.get("enabled", True),
        "visible": props.get("visible", True),
        "type": props.get("type", "standard"),
        "toggle": props.get("toggle-type", ""),
        "children": [_entry(child) for child in children],
        "properties": props,
    }
