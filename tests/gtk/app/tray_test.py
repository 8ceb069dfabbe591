#!/usr/bin/python3
"""Smoke tests of the GTK shell: the tray icon as a desktop's watcher and menu host see it."""

from harness import call, get_property, GLib, main, name_has_owner, ShellTestCase


class TrayTests(ShellTestCase):
    def item_name(self, watcher):
        line = watcher.expect("registered")
        return line.split(" ")[1]

    def test_item_registers_answers_clicks_and_lists_its_menu(self):
        child = self.driver(icon=True)
        child.expect("ready")
        child.send("tray")
        self.assertEqual(child.expect("tray"), "tray ok")
        # A watcher that appears later still gets the item.
        watcher = self.service("watcher")
        name = self.item_name(watcher)
        self.assertRegex(name, r"^org\.kde\.StatusNotifierItem-\d+-\d+$")

        path, iface = "/StatusNotifierItem", "org.kde.StatusNotifierItem"
        self.assertEqual(get_property(name, path, iface, "Id"), "pravela")
        self.assertEqual(get_property(name, path, iface, "ItemIsMenu"), False)
        self.assertEqual(get_property(name, path, iface, "Menu"), "/MenuBar")
        self.assertEqual(get_property(name, path, iface, "ToolTip")[2], "Pravela")
        pixmaps = get_property(name, path, iface, "IconPixmap")
        self.assertEqual([(w, h, len(data)) for w, h, data in pixmaps],
                         [(32, 32, 32 * 32 * 4), (256, 256, 256 * 256 * 4)])

        call(name, path, iface, "Activate", GLib.Variant("(ii)", (10, 20)))
        self.assertEqual(child.expect("icon"), "icon click left released 10 20")
        call(name, path, iface, "SecondaryActivate", GLib.Variant("(ii)", (3, 4)))
        self.assertEqual(child.expect("icon"), "icon click middle released 3 4")

        menu = "com.canonical.dbusmenu"
        _, layout = call(name, "/MenuBar", menu, "GetLayout",
                         GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        items = [(entry[0], entry[1].get("label"), entry[1].get("enabled", True))
                 for entry in layout[2]]
        self.assertEqual([label for _, label, _ in items],
                         ["Abrir a Pravela", "Notify__from__the UI thread", "Sair"])
        self.assertTrue(all(enabled for _, _, enabled in items))
        ids = {label: item_id for item_id, label, _ in items}
        call(name, "/MenuBar", menu, "Event",
             GLib.Variant("(isvu)", (ids["Abrir a Pravela"], "clicked", GLib.Variant("i", 0), 0)))
        self.assertEqual(child.expect("menu"), "menu open")

        # Quitting from the menu ends the program with 0 and takes the icon away.
        call(name, "/MenuBar", menu, "Event",
             GLib.Variant("(isvu)", (ids["Sair"], "clicked", GLib.Variant("i", 0), 0)))
        self.assertEqual(child.expect("menu"), "menu quit")
        self.assertEqual(child.wait(), 0)
        self.assertFalse(name_has_owner(name))

    def test_item_registers_with_a_watcher_already_there(self):
        watcher = self.service("watcher")
        child = self.driver()
        child.expect("ready")
        child.send("tray")
        self.assertEqual(child.expect("tray"), "tray ok")
        name = self.item_name(watcher)
        # No application icon: an item without a picture.
        self.assertEqual(get_property(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                      "IconPixmap"), [])
        child.send("tray")
        self.assertRegex(child.expect("tray"), r"^tray error .+")


if __name__ == "__main__":
    main()
