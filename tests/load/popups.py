"""Popups opened from the panel and closed again, many in a row: each gets a label of its own,
and the program is left as it was, in resident memory, open files and web processes."""

import json
import os
import time

from harness.scenario import Scenario
from harness.world import PYTHON

from load.common import figure, memory, mib, open_fds, settle

WARM_UP = 20
POPUPS = 200
SETTLE_SECONDS = 5
# 200 popups that each kept a window and a web view (or a signal handler holding a page) would
# cost far more than this; an allocator's spare pages after a warm-up stay well within it.
RSS_TOLERANCE_KIB = 4 * 1024
# WebKitGTK itself keeps some 20 KiB of every web view it made, destroyed or not (measured with a
# bare GTK window opening related views, engine_popups.py): over 200 popups that alone comes near
# the tolerance above, so the bare window's growth over as many views is taken off first.
ENGINE_CONTROL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "engine_popups.py")
# Each leaked window keeps at least one descriptor (its X or IPC connection, an event source):
# 200 popups would show 200. A couple may be in flight at the moment of reading.
FD_TOLERANCE = 2


class Popups(Scenario):
    def new_popup(self, program, seen):
        def find():
            for window in program.windows():
                if window.id not in seen and window.role().startswith("popup-") \
                        and window.mapped():
                    return window
            return None
        return self.wait_for(find, 20, "a new popup window on screen")

    def popup_doc(self, address):
        record = self.wait_for(lambda: next(
            (d for d in self.sites.docs(live=True, frame="top") if d["href"] == address), None),
            20, f"the popup's page {address}")
        return self.sites.doc(record["doc"])

    def cycle(self, program, panel, number, seen):
        """One popup opened by window.open in the panel, then closed: by its own page's
        window.close() on even numbers, by the window manager's close button on odd ones. Every
        tenth shows a popup site, which the engine gives a web process of its own."""
        if number % 10 == 5:
            address = f"https://facebook.com/pravela?popup={number}"
        else:
            address = f"https://{self.world.panel_host}/panel/clientes?popup={number}"
        self.assertTrue(panel.eval(f"window.open({address!r}, '_blank') !== null"))
        window = self.new_popup(program, seen)
        seen.add(window.id)
        label = window.role()
        doc = self.popup_doc(address)
        if number % 2 == 0:
            doc.eval("setTimeout(() => window.close(), 0); null")
        else:
            window.close()
        self.wait_for(lambda: not window.exists(), 20, f"popup {number} to close")
        self.wait_for(lambda: not doc.live(), 20, f"popup {number}'s page to end")
        return label

    def engine_growth(self):
        """What the same number of popups costs the engine alone (KiB), or None."""
        group = self.world.procs.start("engine-popups", [PYTHON, ENGINE_CONTROL, str(WARM_UP),
                                                         str(POPUPS), str(SETTLE_SECONDS)],
                                       self.home.env(self.world), cwd=self.home.home)
        status = group.wait(600)
        group.end()
        for line in reversed(group.log().splitlines()):
            if line.startswith("{"):
                found = json.loads(line)
                return found['after'] - found['before']
        print(f"the bare engine's popups were not measured (exit {status})", flush=True)
        return None

    def test_two_hundred_popups_reuse_no_label_and_leave_nothing_behind(self):
        program, main = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        settle(SETTLE_SECONDS)
        at_start = memory(program.pid)
        labels, seen = [], set()

        for number in range(WARM_UP):
            labels.append(self.cycle(program, panel, number, seen))
        settle(SETTLE_SECONDS)
        before, fds_before = memory(program.pid), open_fds(program.pid)
        started = time.monotonic()
        for number in range(WARM_UP, WARM_UP + POPUPS):
            labels.append(self.cycle(program, panel, number, seen))
            if number == WARM_UP + POPUPS // 2 - 1:
                halfway = memory(program.pid)["ui"]
        took = time.monotonic() - started
        settle(SETTLE_SECONDS)
        after, fds_after = memory(program.pid), open_fds(program.pid)
        engine = self.engine_growth()

        figure("popups",
               f"{WARM_UP} + {POPUPS} popups opened and closed ({POPUPS} in {took:.1f} s); labels "
               f"{labels[0]} .. {labels[-1]}, {len(set(labels))} distinct; after warm-up / after: "
               f"UI RSS {mib(before['ui'])} / {mib(after['ui'])} (halfway {mib(halfway)}), "
               f"{after['ui'] - before['ui']:+d} KiB (the engine alone, same count: "
               f"{'not measured' if engine is None else f'{engine:+d} KiB'}); "
               f"open files {fds_before} / {fds_after}; web processes "
               f"{at_start['web_processes']} at start, {before['web_processes']} / "
               f"{after['web_processes']}, their RSS {mib(before['web'])} / {mib(after['web'])}")
        self.assertEqual(len(set(labels)), len(labels), f"a label was used twice: {labels}")
        numbers = [int(label[len("popup-"):]) for label in labels]
        self.assertEqual(numbers, sorted(numbers), "labels in the order the popups were opened")
        self.assertEqual([w.role() for w in program.windows()], ["main"], "only main is left")
        self.assertTrue(main.visible() and panel.live())
        self.assertLessEqual(fds_after - fds_before, FD_TOLERANCE, "open file descriptors")
        self.assertEqual(after["web_processes"], at_start["web_processes"], "web processes")
        # What the engine keeps of its own views is not the program's to give back: the
        # program's share is its growth beyond what a bare window grew over as many views.
        engine_share = max(engine or 0, 0)
        self.assertLessEqual(after["ui"] - before["ui"] - engine_share, RSS_TOLERANCE_KIB,
                             f"UI process RSS beyond the engine's own {engine_share} KiB")
