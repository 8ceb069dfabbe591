"""Faults around the one running instance: a running instance that hangs (a second launch waits
10 s for it, then goes on as an instance of its own), and a second launch while the first is
still starting (one of the two hands over; one window, one tray icon)."""

import os
import signal
import time

import dbus

from harness.desktop import TrayItem
from harness.scenario import Scenario

# How long a second launch waits for the running instance before it goes on alone.
FORWARD_TIMEOUT = 10


def tray_item_of(scenario, program):
    """The live tray item whose owner on the bus is `program`'s process."""
    bus = scenario.desktop.bus
    daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                            "org.freedesktop.DBus")

    def find():
        for record in scenario.desktop.tray_items():
            try:
                if int(daemon.GetConnectionUnixProcessID(record["owner"])) == program.pid:
                    return record
            except dbus.DBusException:
                continue
        return None
    record = scenario.wait_for(find, 20, f"the tray item of {program.name}")
    return TrayItem(bus, record)


class HungInstance(Scenario):
    def test_a_second_launch_goes_on_alone_when_the_running_one_hangs(self):
        first, first_window = self.start_and_show()
        self.panel_doc().wait_event("load")
        os.kill(first.pid, signal.SIGSTOP)
        try:
            started = time.monotonic()
            second = self.start_program(name="second-launch-while-hung")
            # It waits for the hung instance; then it is a program of its own, window and all.
            second_window = second.main_window(timeout=FORWARD_TIMEOUT + self.START_TIMEOUT)
            waited = time.monotonic() - started
            self.assertGreaterEqual(waited, FORWARD_TIMEOUT - 0.5,
                                    "the second launch gave the running one its 10 s")
            self.assertTrue(second.running())
            self.assertNotEqual(second_window.id, first_window.id)
            self.wait_for(lambda: len(self.sites.docs(live=True, host=self.world.panel_host,
                                                      path="/panel", frame="top")) == 2,
                          30, "a panel of its own in the second instance")
            item = tray_item_of(self, second)
            item.click("Sair")
            self.assert_ended_cleanly(second, 0)
        finally:
            os.kill(first.pid, signal.SIGCONT)

        # The hung one comes back to life as it was, and is the running instance again.
        self.assertTrue(first.running())
        third = self.start_program(name="third-launch")
        self.assert_ended_cleanly(third, 0)
        self.wait_for(first_window.active, 10, "the running window to take the focus")
        tray_item_of(self, first).click("Sair")
        self.assert_ended_cleanly(first, 0)
        self.assertIsNotNone(self.home.placement(), "the placement written at the end")


class StartingInstance(Scenario):
    def test_a_second_launch_while_the_first_is_still_starting(self):
        # Early (before the first owns the bus name), during its start-up, and as its window
        # comes: one of the two hands over and exits 0, the other is the one program on screen.
        for delay in (0.0, 0.4, 1.5):
            with self.subTest(delay=delay):
                for earlier in self.programs:  # a failed round leaves nothing running
                    earlier.stop()
                first = self.start_program(name=f"first-{delay}")
                time.sleep(delay)
                second = self.start_program(name=f"second-{delay}")
                pair = (first, second)
                ended = self.wait_for(lambda: [p for p in pair if not p.running()],
                                      FORWARD_TIMEOUT + self.START_TIMEOUT,
                                      "one of the two to hand over")
                self.assertEqual(len(ended), 1, "only one of the two ends")
                self.assert_ended_cleanly(ended[0], 0)
                running = second if ended[0] is first else first
                window = running.main_window(timeout=self.START_TIMEOUT)
                self.panel_doc().wait_event("load")
                time.sleep(1)
                self.assertEqual([w.title for w in running.windows() if w.mapped()], ["Pravela"],
                                 "one main window")
                self.assertTrue(window.visible())
                self.assertEqual(len(self.desktop.tray_items()), 1, "one tray icon")
                self.assertEqual(running.terminate(), 128 + signal.SIGTERM)
                self.assertEqual(running.leftovers(), [], "processes the program left running")
                self.wait_for(lambda: not self.desktop.tray_items(), 10, "the tray icon to go")
