"""The figures measured with one running contestant: start to load, memory, the page -> host
round trip, idle wake-ups and the switch to the backoffice window and back."""

import json
import time

from harness.sites import Doc

from runner import tree

LOAD_TIMEOUT = 60
MEMORY_AFTER_LOAD = 3.0

# The page's own stamp of its load event, on the same wall clock as ours and the server's.
LOAD_STAMP_JS = ("performance.timeOrigin + "
                 "performance.getEntriesByType('navigation')[0].loadEventStart")


class Run:
    """One start of one contestant, measured until `stop()`."""

    def __init__(self, world, contestant, known):
        self.world = world
        self.contestant = contestant
        self.known = known
        self.group = None
        self.doc = None
        self.launch = None
        self.clocks_agree = None
        self.start_to_load = None
        self.start_to_request = None

    def start(self):
        sites = self.world.sites
        since = sites.mark()
        argv = self.contestant.argv(self.contestant.home)
        env = self.contestant.home.env(self.world)
        self.launch = time.time()
        self.group = self.world.procs.start(self.contestant.key, argv, env,
                                            cwd=self.contestant.home.home)
        self.known.add(self.group.pid)
        try:
            load = sites.wait_event("load", since, timeout=LOAD_TIMEOUT,
                                    host=self.world.panel_host, path="/panel", frame="top")
        except TimeoutError:
            raise RuntimeError(f"{self.contestant.label}: the panel never loaded\n"
                               f"{self.group.log()[-3000:]}") from None
        self.doc = Doc(sites, {"doc": load["doc"], "href": load["href"]})
        stamp = self.doc.eval(LOAD_STAMP_JS) / 1000.0
        got = [r["time"] for r in sites.requests(since, host=self.world.panel_host,
                                                 path="/panel", method="GET")]
        self.clocks_agree = bool(got) and self.launch <= got[0] <= stamp
        self.start_to_load = stamp - self.launch
        self.start_to_request = got[0] - self.launch if got else None
        return self

    def pids(self):
        return tree.members(self.group.pid, self.known)

    def settle(self):
        """Waits until MEMORY_AFTER_LOAD seconds after the load stamp."""
        wait = self.launch + self.start_to_load + MEMORY_AFTER_LOAD - time.time()
        if wait > 0:
            time.sleep(wait)

    def memory(self, screenshot=None):
        """Per process, once settled; `screenshot` names a picture of the screen taken then, to
        see what was measured."""
        self.settle()
        found = tree.memory(self.pids())
        if screenshot:
            self.world.screenshot(screenshot)
        return found

    def stop(self):
        pids = self.pids()
        self.group.end(grace=5)
        tree.end(pids)
        tree.reap_adopted(self.known)
        self.world.procs.groups.remove(self.group)


# WebKit's page clock ticks in whole milliseconds, coarser than one call: where it does, each
# sample is the mean of a batch of calls timed together, fine enough for the median and p99.
ROUND_TRIP_JS = """
(async () => {
  const n = %(calls)d;
  const call = () => %(call)s.then(() => 'resolved', (e) => 'rejected: ' + e);
  let tick = Infinity;
  for (let i = 0, seen = 0, last = performance.now(); i < 1000000 && seen < 20; i++) {
    const t = performance.now();
    if (t > last) { tick = Math.min(tick, t - last); seen++; }
    last = t;
  }
  const batch = tick <= 0.01 ? 1 : 50;
  const outcome = await call();
  for (let i = 0; i < 200; i++) await call();
  const samples = [];
  const begin = performance.now();
  for (let i = 0; i < n; i += batch) {
    const t = performance.now();
    for (let j = 0; j < batch; j++) await call();
    samples.push((performance.now() - t) / batch);
  }
  const total = performance.now() - begin;
  const burstBegin = performance.now();
  await Promise.all(Array.from({length: n}, call));
  const burst = performance.now() - burstBegin;
  samples.sort((a, b) => a - b);
  return {outcome, mean: total / n, median: samples[samples.length >> 1],
          p99: samples[Math.floor(samples.length * 0.99)], burst_per_second: n / (burst / 1000),
          clock_tick: tick, batch};
})()
"""


def round_trip(run, calls):
    """Mean, median, p99 (ms) of sequential calls and the throughput of a burst of `calls`."""
    code = ROUND_TRIP_JS % {"calls": calls, "call": run.contestant.channel}
    return run.doc.eval(code, timeout=300)


def idle(run, seconds):
    """Context switches (each one a wake-up) of the UI thread and of the whole tree."""
    pids = run.pids()
    before = tree.switches(pids)
    time.sleep(seconds)
    after = tree.switches(run.pids())
    ui = (run.group.pid, run.group.pid)
    total = sum(count - before.get(key, 0) for key, count in after.items())
    return {"ui": after.get(ui, 0) - before.get(ui, 0), "tree": total}


def idle_phases(run, seconds, hide=True):
    """Shown, then minimized, then hidden (closed: the program only hides its window; `hide`
    False for a window that closing would destroy)."""
    screen = run.world.screen
    window = screen.wait_window(pid=run.group.pid, mapped=True, timeout=30)
    time.sleep(1)
    found = {"shown": idle(run, seconds)}
    window.minimize()
    _wait(window.minimized, 10)
    time.sleep(1)
    found["minimized"] = idle(run, seconds)
    if not hide:
        return found
    window.activate()
    _wait(window.visible, 10)
    window.close()
    _wait(lambda: not window.mapped(), 10)
    time.sleep(1)
    found["hidden"] = idle(run, seconds)
    return found


def _wait(predicate, timeout):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise TimeoutError("the window did not change state")
        time.sleep(0.01)


def _click(screen, window, doc, selector):
    box = doc.rect(selector)
    x, y = window.position()
    scale = box["dpr"]
    started = time.monotonic()
    screen.click(x + (box["x"] + box["width"] / 2) * scale,
                 y + (box["y"] + box["height"] / 2) * scale)
    return started


def _shown_after(window, started, timeout=5.0):
    """Seconds from `started` to `window` viewable in the normal state, polled every 0.5 ms."""
    deadline = started + timeout
    while time.monotonic() < deadline:
        if window.visible():
            return time.monotonic() - started
        time.sleep(0.0005)
    return None


def window_switch(run, switches):
    """Panel -> backoffice window and back, with the backoffice page already loaded; not
    available when the program shows the backoffice in no window of its own."""
    world, sites, screen = run.world, run.world.sites, run.world.screen
    main = screen.wait_window(pid=run.group.pid, mapped=True, timeout=30)
    _click(screen, main, run.doc, "#to-backoffice")
    try:
        office = _wait_other_window(screen, run.group.pid, main, 10)
        office_doc = sites.wait_doc(timeout=20, host=f"backoffice.{world.panel_host}",
                                    frame="top")
    except TimeoutError:
        return {"available": False}
    there, back, in_place = [], [], True
    for _ in range(switches + 1):
        place = office.outer_rect()
        started = _click(screen, office, office_doc, "#to-panel")
        back.append(_shown_after(main, started))
        in_place = in_place and main.outer_rect() == place
        time.sleep(0.5)
        place = main.outer_rect()
        started = _click(screen, main, run.doc, "#to-backoffice")
        there.append(_shown_after(office, started))
        in_place = in_place and office.outer_rect() == place
        time.sleep(0.5)
    return {"available": True, "there": there[1:], "back": back[1:], "in_place": in_place}


def _wait_other_window(screen, pid, main, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for window in screen.toplevels(pid):
            if window.id != main.id and window.visible():
                return window
        time.sleep(0.05)
    raise TimeoutError("no backoffice window")


def dump(path, value):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, indent=1, default=str)
