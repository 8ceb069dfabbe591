"""The main window as the user meets it: the panel at its size and title, the minimum size, the
page hidden while the window is minimized or closed, and the tray that brings it back."""

import os

from harness.png import read_argb
from harness.scenario import Scenario

ICONS = os.path.join(os.path.dirname(__file__), "..", "..", "..", "icons")
ARTWORK = ["app-16", "app-24", "app-32", "app-48", "app-64", "128x128", "app-256"]


class MainWindow(Scenario):
    def test_first_run_shows_the_panel_at_1280_by_800_titled_pravela(self):
        self.assertIsNone(self.home.placement())
        program, window = self.start_and_show()
        doc = self.panel_doc()
        self.assertEqual(doc.href, f"https://{self.world.panel_host}/panel")
        load = doc.wait_event("load")["data"]
        self.assertEqual(window.title, "Pravela")
        self.assert_size(window, 1280, 800)
        self.assertEqual(load["size"]["inner"], [1280, 800], "the page fills the window")
        self.assertEqual(load["visibility"], "visible")
        self.assertEqual(window.min_size(), (960, 600))
        self.assertTrue(window.visible())
        self.assertFalse(window.maximized())
        self.assertEqual([w.title for w in program.windows() if w.mapped()], ["Pravela"])
        icons = window.icons()
        self.assertTrue(icons, "the window has an icon (_NET_WM_ICON)")
        self.assertTrue(all(any(p >> 24 for p in pixels) for _w, _h, pixels in icons),
                        "every icon size has visible pixels")
        panel_loads = self.sites.requests(self.since, host=self.world.panel_host, path="/panel")
        self.assertEqual(len(panel_loads), 1, "the panel is requested once")

    def test_the_window_stops_at_its_minimum_size(self):
        _program, window = self.start_and_show()
        window.resize(700, 400)
        self.wait_for(lambda: window.size() == (960, 600), 10, "the window to stop at 960 x 600")

    def test_minimizing_hides_the_page_and_restoring_shows_it(self):
        _program, window, doc = self.start_on()
        since = self.sites.mark()
        self.minimize(window)
        self.assertEqual(doc.wait_event("visibilitychange", since)["data"]["state"], "hidden")
        since = self.sites.mark()
        window.activate()
        self.wait_for(window.visible, 10, "the window to come back")
        self.assertEqual(doc.wait_event("visibilitychange", since)["data"]["state"], "visible")
        self.assertEqual(doc.eval("document.visibilityState"), "visible")


class CloseAndTray(Scenario):
    def test_close_hides_the_window_and_the_tray_brings_it_back_unchanged(self):
        program, window, doc = self.start_on()
        doc.eval("window.marker = 'still the same page'")
        window.move_resize(140, 90, 1280, 800)
        self.wait_for(lambda: window.outer_position() == (140, 90), 10, "the move")
        item = self.desktop.wait_tray_item("pravela")

        for bring_back in ("left click", "Abrir a Pravela"):
            with self.subTest(bring_back=bring_back):
                since = self.sites.mark()
                window.close()
                self.wait_for(lambda: not window.mapped(), 10, "the window to hide")
                self.assertEqual(doc.wait_event("visibilitychange", since)["data"]["state"],
                                 "hidden")
                self.assertTrue(program.running(), "closing only hides the window")
                self.assertEqual(len(self.desktop.tray_items()), 1, "the tray icon stays")
                other = self.screen.other_window()

                since = self.sites.mark()
                if bring_back == "left click":
                    item.activate()
                else:
                    item.click("Abrir a Pravela")
                self.wait_for(window.visible, 10, "the window to come back")
                self.assertEqual(doc.wait_event("visibilitychange", since)["data"]["state"],
                                 "visible")
                self.assertEqual(window.outer_position(), (140, 90), "at the same place")
                self.assert_size(window, 1280, 800)
                self.assertEqual(doc.eval("window.marker"), "still the same page")
                self.wait_for(window.active, 10, "the window to have the focus")
                self.assertFalse(other.active())

        panel_starts = self.sites.events(self.since, "start", host=self.world.panel_host)
        self.assertEqual([e["doc"] for e in panel_starts], [doc.id],
                         "the panel was never loaded again")

    def test_tray_item_and_menu(self):
        self.start_and_show()
        item = self.desktop.wait_tray_item("pravela")
        properties = item.properties()
        self.assertEqual(properties["Id"], "pravela")
        self.assertEqual(properties["ToolTip"][2], "Pravela", "the tooltip's title")
        self.assertFalse(properties.get("ItemIsMenu", False), "a left click is not the menu")
        self.assertTrue(item.icon_sizes() or properties.get("IconName"), "the item has an image")
        menu = item.menu()
        self.assertEqual([(e["label"], e["enabled"], e["type"], e["toggle"]) for e in menu],
                         [("Abrir a Pravela", True, "standard", ""),
                          ("Permissões dos sites…", True, "standard", ""),
                          ("Iniciar com o sistema", True, "standard", "checkmark"),
                          ("Sair", True, "standard", "")])
        self.assertEqual([e["children"] for e in menu], [[], [], [], []], "no submenus")


class HighScale(Scenario):
    def test_at_scale_2_the_window_and_the_tray_carry_every_size_of_the_artwork(self):
        # A 32-pixel slot at scale 2 shows 64 pixels: drawn from the 64 artwork, not the 32
        # scaled up. The window manager and the tray host each pick from every size.
        _program, window = self.start_and_show(env={"GDK_SCALE": "2"})
        artwork = [read_argb(os.path.join(ICONS, f"{name}.png")) for name in ARTWORK]
        item = self.desktop.wait_tray_item("pravela")
        for given, icons in (("_NET_WM_ICON", window.icons()), ("IconPixmap", item.icon_pixmaps())):
            with self.subTest(given=given):
                self.assertEqual(sorted((w, h) for w, h, _ in icons),
                                 [(w, h) for w, h, _ in artwork])
                by_size = {(w, h): pixels for w, h, pixels in icons}
                for width, height, pixels in artwork:
                    self.assertEqual(by_size[(width, height)], pixels,
                                     f"the {width} x {height} artwork as it is")
        self.world.screenshot("scale-2-window")
