"""Starting with the session: the tray's "Iniciar com o sistema" writes and removes the user's
autostart entry, and the program that entry starts waits behind the tray with the panel loaded
and its page hidden (the badge works) until the user brings the window up."""

import os

from harness.scenario import Scenario
from scenarios.bridge import dotted

ITEM = "Iniciar com o sistema"


class StartAtLogin(Scenario):
    def entry_path(self):
        return os.path.join(self.home.config, "autostart", f"{self.home.identifier}.desktop")

    def login_item(self, item):
        entries = [e for e in item.menu() if e["label"] == ITEM]
        self.assertEqual(len(entries), 1, item.menu())
        return entries[0]

    def ticked(self, item):
        return self.login_item(item)["properties"].get("toggle-state") == 1

    def test_the_tray_item_writes_and_removes_the_autostart_entry(self):
        program, window = self.start_and_show()
        item = self.desktop.wait_tray_item("pravela")
        self.assertEqual(self.login_item(item)["toggle"], "checkmark")
        self.assertFalse(self.ticked(item), "off by default")
        self.assertFalse(os.path.exists(self.entry_path()))

        item.click(ITEM)
        self.wait_for(lambda: os.path.exists(self.entry_path()), 10, "the autostart entry")
        self.wait_for(lambda: self.ticked(item), 10, "the tick")
        with open(self.entry_path(), encoding="utf-8") as file:
            lines = file.read().splitlines()
        self.assertEqual(lines[0], "[Desktop Entry]")
        self.assertIn(f"Exec={program.path} --autostart", lines)
        self.assertIn(f"TryExec={program.path}", lines)
        self.assertIn("Type=Application", lines)
        self.assertTrue(window.visible(), "the switch changes nothing else")

        item.click(ITEM)
        self.wait_for(lambda: not os.path.exists(self.entry_path()), 10, "the entry removed")
        self.wait_for(lambda: not self.ticked(item), 10, "the tick cleared")
        self.assertTrue(program.running())

    def test_started_by_the_entry_it_waits_behind_the_tray_until_asked(self):
        for ask in ("tray click", "second launch"):
            with self.subTest(ask):
                for earlier in self.programs:
                    earlier.stop()
                program = self.start_program("--autostart")
                item = self.desktop.wait_tray_item("pravela")
                panel = self.panel_doc()
                panel.wait_event("load")
                self.assertEqual(panel.eval("document.visibilityState"), "hidden")
                window = program.main_window(mapped=False, timeout=10)
                self.assertFalse(window.mapped())
                self.world.screenshot(f"behind-the-tray-{ask.replace(' ', '-')}")
                # The page works while hidden: its badge reaches the window's icon.
                plain = window.icons()
                self.assertIsNone(panel.eval("navigator.setAppBadge(3)"))
                self.wait_for(lambda: dotted(window.icons(), plain), 10, "the badge")
                self.assertFalse(self.ticked(item), "the option ticks nothing")

                since = self.sites.mark()
                if ask == "tray click":
                    item.activate()
                else:
                    self.assert_ended_cleanly(self.start_program(name="again"), 0)
                self.wait_for(window.visible, 10, "the window on screen")
                self.assertEqual(panel.wait_event("visibilitychange", since)["data"]["state"],
                                 "visible")
                self.assertEqual(self.sites.events(since, "start", host=self.world.panel_host),
                                 [], "the panel was loaded again")
