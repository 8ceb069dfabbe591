#!/usr/bin/python3
"""Smoke tests of the GTK shell: one process per application, the second launch handing over
its command line and deep link, and every process alone without a session bus."""

import json
import os
import subprocess
import sys
import tempfile
import time

from harness import call, DRIVER, GLib, main, name_has_owner, poll, ShellTestCase


class SingleInstanceTests(ShellTestCase):
    def test_second_launch_hands_over_its_command_line_and_exits_zero(self):
        first = self.driver()
        first.expect("ready")
        link = "pravela://panel/a/b?x=1#y"
        with tempfile.TemporaryDirectory() as folder:
            start = time.monotonic()
            second = self.run_driver(link, cwd=folder)
            elapsed = time.monotonic() - start
            self.assertEqual(second.returncode, 0, second.stderr)
            self.assertNotIn("ready", second.stdout)
            # The deep link is announced before the program hears of the launch.
            self.assertEqual(first.expect("deep-link"), "deep-link " + json.dumps([link]))
            _, argv, cwd = first.expect("second-launch").split(" ")
            self.assertEqual((json.loads(argv), cwd), ([DRIVER, link], folder))
        print("second launch handed over and ended in %.0f ms" % (elapsed * 1000),
              file=sys.stderr)

        # Without a deep link, or with more than one argument: a launch but no announcement.
        for args in ([], [link, "--more"]):
            self.assertEqual(self.run_driver(*args).returncode, 0)
            line = first.expect("second-launch")
            self.assertEqual(json.loads(line.split(" ")[1]), [DRIVER] + args)
            self.assertFalse([seen for seen in first.seen[-2:] if seen.startswith("deep-link")])

    def test_standard_activation_is_a_second_launch(self):
        first = self.driver()
        first.expect("ready")
        path = "/" + self.identifier.replace(".", "/")
        link = "pravela://panel/a?b=1"
        for interface in ("org.freedesktop.Application", "org.gtk.Application"):
            with self.subTest(interface=interface):
                call(self.identifier, path, interface, "Activate",
                     GLib.Variant("(a{sv})", ({},)))
                line = first.expect("second-launch")
                self.assertEqual(json.loads(line.split(" ")[1]), [DRIVER])
                if interface == "org.gtk.Application":
                    opened = GLib.Variant("(assa{sv})", ([link], "", {}))
                else:
                    opened = GLib.Variant("(asa{sv})", ([link], {}))
                call(self.identifier, path, interface, "Open", opened)
                self.assertEqual(first.expect("deep-link"), "deep-link " + json.dumps([link]))
                line = first.expect("second-launch")
                self.assertEqual(json.loads(line.split(" ")[1]), [DRIVER, link])
        self.assertFalse([e for e in first.errors if "g_application_" in e], first.errors)

    def test_launch_urls_follow_the_recognition_rule(self):
        cases = [
            (["pravela://panel/x"], ["pravela://panel/x"]),
            (["PRAVELA://panel/x"], ["pravela://panel/x"]),
            (["https://pravela.test/panel"], []),
            (["pravela://panel/x", "more"], []),
            (["not a url"], []),
            ([], []),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.fresh_identifier()
                child = self.driver(*args)
                line = child.expect("launch-urls")
                self.assertEqual(json.loads(line[len("launch-urls "):]), expected)
                child.send("exit 0")
                self.assertEqual(child.wait(), 0)

    def test_unreachable_running_instance_is_left_after_ten_seconds(self):
        busy = self.driver(env={"DRIVER_SETUP_SLEEP_MS": "14000"})
        poll(lambda: name_has_owner(self.identifier), "the first process registers")
        start = time.monotonic()
        second = self.driver()
        second.expect("ready", timeout=20)
        waited = time.monotonic() - start
        self.assertGreaterEqual(waited, 9.5)
        print("gave up on the busy instance after %.1f s" % waited, file=sys.stderr)
        busy.expect("ready", timeout=10)

    def test_missing_display_is_a_start_up_error(self):
        environment = dict(os.environ, DRIVER_ID=self.identifier)
        del environment["DISPLAY"]
        result = subprocess.run([DRIVER], capture_output=True, text=True, timeout=20,
                                env=environment)
        self.assertEqual(result.returncode, 2)
        self.assertIn("build-error cannot open display", result.stdout)


class NoBusTests(ShellTestCase):
    """Run with with-desktop.sh --no-bus."""

    def test_every_process_runs_alone(self):
        first = self.driver()
        first.expect("ready")
        second = self.driver("pravela://panel/b")
        self.assertEqual(second.expect("launch-urls"), 'launch-urls ["pravela://panel/b"]')
        second.expect("ready")
        # Without a bus there is nothing to show a notification or an icon with.
        second.send("notify a\tb")
        self.assertRegex(second.expect("notify-result"), r"^notify-result \d+ error .+")
        second.send("tray")
        self.assertRegex(second.expect("tray"), r"^tray error .+")
        for child in (first, second):
            child.send("exit 0")
            self.assertEqual(child.wait(), 0)
        self.assertFalse([line for line in first.seen if line.startswith("second-launch")])


if __name__ == "__main__":
    main()
