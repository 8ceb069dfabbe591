"""A second launch of the program while it runs: the new process hands over and exits 0, the
running one comes forward with the focus, and nothing is opened twice."""

from harness.scenario import Scenario


class SecondLaunch(Scenario):
    def test_second_launch_exits_0_and_brings_the_running_one_forward(self):
        first, window, doc = self.start_on()

        def hide():
            window.close()
            self.wait_for(lambda: not window.mapped(), 10, "the window to hide")

        for state, leave in (("hidden", hide), ("minimized", lambda: self.minimize(window))):
            with self.subTest(state=state):
                leave()
                other = self.screen.other_window()
                second = self.start_program(name=f"second-launch-{state}")
                self.assert_ended_cleanly(second, 0)
                self.wait_for(window.visible, 10, "the running window to come back")
                self.wait_for(window.active, 10, "the running window to take the focus")
                self.assertFalse(other.active())
                self.assertTrue(first.running())

        self.assertEqual([w.title for w in first.windows() if w.mapped()], ["Pravela"],
                         "one main window, still")
        self.assertEqual(len(self.desktop.tray_items()), 1, "one tray icon")
        panel_starts = self.sites.events(self.since, "start", host=self.world.panel_host)
        self.assertEqual([e["doc"] for e in panel_starts], [doc.id],
                         "the panel was not loaded again")
