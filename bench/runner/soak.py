"""A day's use in miniature: every contestant keeps the benchmark's panel-sized site open, made
lively (bench/wan/soak.js), side by side for a given number of minutes.

- the site (bench/wan/site.py with the soak script) behind nginx with TLS and HTTP/2, its
  /api/live.json rewritten with new data every LIVE_EVERY seconds;
- each minute, each contestant (at its own offset in the minute, so their actions do not pile up)
  is shown for the first half and hidden for the second: the program's window is closed to its
  tray and shown again by a tray click, the others are minimized and raised;
- every POPUP_EVERY minutes a click in the window's middle opens a popup that the page closes
  five seconds later;
- PSS of the whole process tree once a minute (shown and settled), CPU seconds of the tree, and
  while hidden (from HIDDEN_SETTLE seconds after hiding to just before showing) the tree's
  context switches (wake-ups) and CPU time.
"""

import json
import os
import time

from harness.procs import wait_until

from runner import figures, tree, wan
from runner.rounds import log

LIVE_EVERY = 3.0
PERIOD = 60.0
SHOWN_FOR = 30.0
HIDDEN_SETTLE = 3.0
PSS_AT = 25.0
POPUP_AT = 10.0
POPUP_EVERY = 3
# Apart enough that one contestant's show, click or hide is done before the next one's.
OFFSET = 4.0
CONTESTANTS = ("program", "floor-sandbox", "minibrowser", "chromium")


class Subject:
    """One running contestant and what was measured of it."""

    def __init__(self, world, contestant, offset, known):
        self.world = world
        self.contestant = contestant
        self.offset = offset
        self.known = known
        self.group = None
        self.window = None
        self.hidden = False
        self.cpu_seen = {}
        self.pss = []
        self.hidden_phases = []
        self.popups = 0
        self.failures = []
        self._hidden_from = None

    @property
    def key(self):
        return self.contestant.key

    def start(self, since):
        home = self.contestant.home
        self.group = self.world.procs.start(f"soak-{self.key}", self.contestant.argv(home),
                                            home.env(self.world), cwd=home.home)
        self.known.add(self.group.pid)
        self.world.sites.wait_event("ready", since, timeout=wan.READY_TIMEOUT,
                                    host=self.world.panel_host, frame="top")
        self.window = self.world.screen.wait_window(pid=self.group.pid, mapped=True, timeout=60)

    def pids(self):
        # Side by side, an adopted orphan is this contestant's when it has its home.
        home = self.contestant.home.home
        return tree.members(self.group.pid, self.known, lambda pid: tree.home_of(pid) == home)

    def cpu(self):
        """CPU seconds of the tree so far: every process seen, at its last reading."""
        for pid in self.pids():
            seconds = _cpu_seconds(pid)
            if seconds is not None:
                self.cpu_seen[pid] = max(seconds, self.cpu_seen.get(pid, 0.0))
        return sum(self.cpu_seen.values())

    def sample_pss(self, at):
        found = tree.memory(self.pids())
        self.pss.append({"t": at, "pss_mib": sum(p["pss"] for p in found.values()) / 1024.0,
                         "processes": len(found), "cpu_s": self.cpu()})

    def hide(self):
        if self.key == "program":
            self.window.close()
        else:
            self.window.minimize()
        self.hidden = True
        self._hidden_from = None

    def begin_hidden_phase(self):
        self._hidden_from = (time.monotonic(), tree.switches(self.pids()), self.cpu())

    def show(self):
        self.end_hidden_phase()
        if self.key == "program":
            item = self.world.desktop.wait_tray_item(timeout=10)
            item.activate()
        else:
            self.window.activate()
        self.hidden = False

    def end_hidden_phase(self):
        if self._hidden_from is not None:
            began, switches, cpu = self._hidden_from
            after = tree.switches(self.pids())
            self.hidden_phases.append({
                "seconds": time.monotonic() - began,
                "wakeups": sum(n - switches.get(k, 0) for k, n in after.items()),
                "cpu_s": self.cpu() - cpu})
            self._hidden_from = None

    def click_middle(self):
        """A click in the window's middle (the page opens its popup); the window first raised."""
        self.window.activate()
        time.sleep(0.5)
        x, y = self.window.position()
        width, height = self.window.size()
        self.world.screen.click(x + width // 2, y + height // 2)
        self.popups += 1
        if self.popups == 1:
            # What was measured: the page drawn, its popup over it.
            time.sleep(2)
            self.world.screenshot(f"soak-{self.key}")

    def stop(self):
        pids = self.pids()
        self.group.end(grace=5)
        tree.end(pids)
        tree.reap_adopted(self.known)
        self.world.procs.groups.remove(self.group)


def _cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    # utime and stime: the 14th and 15th fields, the 12th and 13th after the name.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def _write_live(path, number):
    """New data: forty orders whose statuses and totals move, and the count still pending."""
    statuses = ("pago", "enviado", "entregue", "aguardando")
    orders = [{"id": f"P{1000 + (number + i) % 500}", "cliente": f"Cliente {(i * 7 + number) % 89}",
               "status": statuses[(i + number) % 4],
               "total": ((i + 1) * 1234 + number * 97) % 100000 / 100} for i in range(40)]
    pending = sum(1 for o in orders if o["status"] == "aguardando") + number % 5
    body = json.dumps({"texto": f"{len(orders)} pedidos, atualização {number}",
                       "pendentes": pending, "itens": orders}, ensure_ascii=False)
    temporary = path + ".new"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(body)
    os.replace(temporary, path)


def measure(world, contestants, minutes, artifacts):
    from wan import nginx as wan_nginx
    from wan import site as wan_site

    folder = os.path.join(artifacts, "soak")
    site = wan_site.generate(os.path.join(folder, "site"), soak=True)
    live = os.path.join(site, "api", "live.json")
    _write_live(live, 0)
    wan.route_panel_to(world, folder, wan.SERVER_ADDRESS)
    wan.free_https_port(world)
    server = wan_nginx.Nginx(world, site, f"{wan.SERVER_ADDRESS}:443",
                             os.path.join(folder, "nginx"))
    server.start()
    wait_until(lambda: wan.listening(wan.SERVER_ADDRESS, 443), 15, what="nginx")

    load_before = _load_average()
    known = {group.pid for group in world.procs.groups}
    chosen = [c for c in contestants if c.key in CONTESTANTS]
    subjects = []
    for index, contestant in enumerate(chosen):
        contestant.home = world.new_home(f"soak-{contestant.key}")
        if contestant.prepare:
            contestant.prepare(contestant.home)
        subjects.append(Subject(world, contestant, index * OFFSET, known))
    try:
        for subject in subjects:
            log(f"soak: starting {subject.key}")
            subject.start(world.sites.mark())
        _drive(subjects, minutes, live)
        for subject in subjects:
            subject.end_hidden_phase()
    finally:
        for subject in subjects:
            if subject.group is not None:
                subject.stop()
    notifications = len(world.desktop.notifications()) if world.desktop else None
    results = {"minutes": minutes, "notifications_shown": notifications,
               "load": {"start": load_before, "end": _load_average()},
               "subjects": {s.key: {"label": s.contestant.label, "pss": s.pss,
                                    "hidden": s.hidden_phases, "popups": s.popups,
                                    "failures": s.failures} for s in subjects}}
    figures.dump(os.path.join(world.run_dir, "soak.json"), results)
    return results


def _drive(subjects, minutes, live):
    """The schedule, one step every 0.25 s: each subject's actions at its own offset."""
    begin = time.monotonic()
    end = begin + minutes * PERIOD
    done = set()
    number = 0
    next_live = begin + LIVE_EVERY
    while time.monotonic() < end:
        now = time.monotonic()
        if now >= next_live:
            number += 1
            _write_live(live, number)
            next_live += LIVE_EVERY
        for subject in subjects:
            elapsed = now - begin - subject.offset
            if elapsed < 0:
                continue
            minute, within = int(elapsed // PERIOD), elapsed % PERIOD
            for name, at, action in _steps(subject, minute):
                tag = (subject.key, minute, name)
                if within >= at and tag not in done:
                    done.add(tag)
                    try:
                        action()
                    except (RuntimeError, TimeoutError, OSError) as error:
                        subject.failures.append(f"minute {minute} {name}: {error}")
                        log(f"soak {subject.key} minute {minute} {name} failed: {error}")
        time.sleep(0.25)


def _steps(subject, minute):
    steps = []
    if minute > 0:
        steps.append(("show", 0.0, subject.show))
    if minute % POPUP_EVERY == 1:
        steps.append(("popup", POPUP_AT, subject.click_middle))
    steps.append(("pss", PSS_AT, lambda: subject.sample_pss(minute * PERIOD + PSS_AT)))
    steps.append(("hide", SHOWN_FOR, subject.hide))
    steps.append(("hidden", SHOWN_FOR + HIDDEN_SETTLE, subject.begin_hidden_phase))
    return steps


def _load_average():
    with open("/proc/loadavg", encoding="ascii") as f:
        return f.read().split()[:3]
