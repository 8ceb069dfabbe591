"""Second launches in a row while the panel is busy with calls and timers: each one hands over
and exits 0 promptly, and the running instance goes on answering its page."""

import statistics
import time

from harness.scenario import Scenario

from load.common import CLEAR_BADGE, figure

LAUNCHES = 100
# Well under the 10 s after which a second launch stops waiting for the running instance and
# goes on alone: a launch this slow means the instance was not answering.
LAUNCH_LIMIT = 8
ROUND_TRIP_LIMIT = 5

# The panel keeps a chain of calls going, one after the other, and a timer that keeps its web
# process's main thread busy for 10 ms out of every 20.
BUSY = """
window.__load = { calls: 0, failed: [], running: true };
(async () => {
  while (window.__load.running) {
    try { await %(call)s; window.__load.calls++; }
    catch (error) { window.__load.failed.push(String(error)); }
  }
})();
window.__load.timer = setInterval(() => {
  const end = performance.now() + 10;
  while (performance.now() < end) {}
}, 20);
null
""" % {"call": CLEAR_BADGE}


class SecondLaunches(Scenario):
    def test_a_hundred_second_launches_while_the_panel_is_busy(self):
        program, main = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        panel.eval(BUSY)

        launches, round_trips, calls = [], [], []
        for number in range(LAUNCHES):
            begun = time.monotonic()
            second = self.start_program(name=f"second-{number}")
            status = second.wait_exit(LAUNCH_LIMIT)
            launches.append(time.monotonic() - begun)
            self.assertEqual(status, 0, f"second launch {number}\n{second.output()}")
            self.assertEqual(second.leftovers(), [], f"second launch {number} left processes")

            begun = time.monotonic()
            self.assertIsNone(panel.eval(CLEAR_BADGE, timeout=ROUND_TRIP_LIMIT))
            round_trips.append(time.monotonic() - begun)
            calls.append(panel.eval("window.__load.calls"))

        busy = panel.eval("window.__load.running = false; clearInterval(window.__load.timer);"
                          " ({calls: window.__load.calls, failed: window.__load.failed})")
        self.assertEqual(busy["failed"], [], "the page's own calls all succeeded")
        self.assertEqual(calls, sorted(calls), "the page's calls went on")
        self.assertGreater(calls[-1], calls[0], "the page's calls went on")
        self.assertTrue(program.running())
        self.assertEqual([w.role() for w in program.windows() if w.mapped()], ["main"],
                         "one window on screen, the running instance's")
        self.assertEqual(len(self.desktop.tray_items()), 1, "one tray icon")
        figure("second launches",
               f"{LAUNCHES} launches, all exited 0: median {statistics.median(launches):.2f} s, "
               f"max {max(launches):.2f} s; page round trip after each: median "
               f"{statistics.median(round_trips) * 1000:.0f} ms, "
               f"max {max(round_trips) * 1000:.0f} ms; the busy page made {busy['calls']} calls")
