#!/usr/bin/python3
"""Smoke tests of the GTK shell: the exit code, a failing setup, and termination signals."""

import json
import os
import signal
import time

from harness import call, main, placement_path, ShellTestCase


class LifecycleTests(ShellTestCase):
    def test_exit_code_comes_back_from_run(self):
        child = self.driver()
        child.expect("ready")
        child.send("exit 7")
        self.assertEqual(child.wait(), 7)

    def test_failing_setup_ends_the_process_with_its_message(self):
        self.service("watcher")
        start = time.monotonic()
        result = self.run_driver(env={"DRIVER_SETUP_FAIL": "boom"})
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("Failed to setup app: boom\n", result.stderr)
        self.assertLess(time.monotonic() - start, 10)
        # The window and the tray icon built before the failure went with the process.
        self.assertIn("window ok\ntray ok\n", result.stdout)
        names = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "ListNames", None, "(as)")[0]
        self.assertFalse([name for name in names if "StatusNotifierItem" in name])
        self.assertFalse(os.path.exists(placement_path(self.identifier)))

    def test_termination_signal_takes_the_normal_exit_path(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=number):
                self.fresh_identifier()
                child = self.driver()
                child.expect("ready")
                child.send("window main")
                self.assertEqual(child.expect("window"), "window ok")
                child.proc.send_signal(number)
                self.assertEqual(child.wait(), 128 + number)
                with open(placement_path(self.identifier)) as placement:
                    self.assertIn("main", json.load(placement))


if __name__ == "__main__":
    main()
