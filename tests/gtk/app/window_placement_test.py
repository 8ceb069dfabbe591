#!/usr/bin/python3
"""Smoke tests of the GTK shell: window placement written at exit and restored at the next start."""

import json
import os
import time

from harness import geometry, main, placement_path, poll, ShellTestCase


class PlacementTests(ShellTestCase):
    MEMBERS = ["width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible",
               "decorated", "fullscreen"]

    def start_main(self):
        child = self.driver()
        child.expect("ready")
        child.send("window main")
        self.assertEqual(child.expect("window"), "window ok")
        return child

    @staticmethod
    def geometry_of_main(child):
        child.send("geometry main")
        return geometry(child)

    def settle(self, child, expected_size=None, expected_position=None):
        """The geometry once two answers in a row show what is expected (or the last one after
        five seconds): the window manager answers a move or resize with configure events a little
        later, the position and the size can arrive in separate ones, and the shell hears of them
        on its main loop."""
        previous = None
        for _ in range(50):
            values = self.geometry_of_main(child)
            if (values == previous and
                    (expected_size is None or values[2:4] == list(expected_size)) and
                    (expected_position is None or values[0:2] == list(expected_position))):
                return values
            previous = values
            time.sleep(0.1)
        return values

    def write(self, entries):
        path = placement_path(self.identifier)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            out.write(entries if isinstance(entries, str) else json.dumps(entries))

    def entry(self, **values):
        entry = dict(width=700, height=500, x=300, y=250, prev_x=0, prev_y=0, maximized=False,
                     visible=True, decorated=True, fullscreen=False)
        entry.update(values)
        return entry

    def stop(self, child):
        child.send("exit 0")
        self.assertEqual(child.wait(), 0)

    def test_placement_is_written_at_exit_in_the_file_format(self):
        child = self.start_main()
        child.send("move main 200 150")
        child.expect("move")
        self.settle(child, (640, 480), (200, 150))
        self.stop(child)
        with open(placement_path(self.identifier)) as placement:
            text = placement.read()
        document = json.loads(text, object_pairs_hook=lambda pairs: pairs)
        self.assertEqual([label for label, _ in document], ["main"])
        written = dict(document[0][1])
        self.assertEqual([name for name, _ in document[0][1]], self.MEMBERS)
        self.assertEqual((written["width"], written["height"]), (640, 480))
        self.assertEqual((written["x"], written["y"]), (200, 150))
        self.assertFalse(written["maximized"])
        self.assertIn('\n  "main": {\n', text)  # indented

    def test_remembered_placement_is_restored(self):
        self.write({"main": self.entry(), "other": self.entry(x=1, y=2)})
        child = self.start_main()
        x, y, width, height, state = self.settle(child, (700, 500), (300, 250))
        self.assertEqual((x, y, width, height, state), (300, 250, 700, 500, "normal"))
        self.stop(child)
        with open(placement_path(self.identifier)) as placement:
            kept = json.load(placement)
        self.assertEqual(kept["other"], self.entry(x=1, y=2))  # not this run's window: kept

    def test_position_off_every_monitor_is_not_applied(self):
        self.write({"main": self.entry(x=5000, y=4000)})
        child = self.start_main()
        x, y, width, height, _ = self.settle(child, (700, 500))
        self.assertEqual((width, height), (700, 500))
        self.assertLess(x, 1920)
        self.assertLess(y, 1080)

    def test_maximized_entry_maximizes(self):
        self.write({"main": self.entry(maximized=True, x=0, y=0, width=1920, height=1000,
                                       prev_x=100, prev_y=120)})
        child = self.start_main()
        poll(lambda: self.geometry_of_main(child)[4] == "maximized", "the window is maximized",
             interval=0.1)

    def test_missing_zero_and_corrupt_files_give_the_built_size(self):
        cases = {
            "all zero": json.dumps({"main": self.entry(width=0, height=0, x=0, y=0)}),
            "corrupt": "{\"main\": {\"width\": 700,",
            "wrong types": json.dumps({"main": self.entry(width="700")}),
            "not an object": "[1, 2]",
            "binary": "\x00\xff\xfe",
        }
        for name, text in cases.items():
            with self.subTest(name):
                self.fresh_identifier()
                self.write(text)
                child = self.start_main()
                self.assertEqual(self.settle(child, (640, 480))[2:4], [640, 480])
                self.stop(child)
                with open(placement_path(self.identifier)) as placement:
                    self.assertEqual(list(json.load(placement)), ["main"])  # rewritten whole


if __name__ == "__main__":
    main()
