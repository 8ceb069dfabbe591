"""Two figures of the program alone: the tray click that shows a window started hidden at login,
and what the spell checker's dictionaries cost the UI process."""

import statistics
import time

from harness.sites import Doc

from runner import figures, tree
from runner.rounds import log

AUTOSTART = "--autostart"
# A page of the sample site with a text field (#field) and a declared language.
FIELD_PAGE = "/panel/everyday"
TYPED = "bom dia, o pedido chegou ontem e a entrega foi rapida"
SETTLE = 3.0
COLD_STARTS = 3
LOCALES = (("pt_BR only", "pt_BR.UTF-8"), ("pt_BR + en_US", "en_US.UTF-8"))


def tray_click(world, program, clicks):
    """Started as at login (hidden, page loaded behind the tray), warm: from the tray item's
    Activate to the main window viewable, `clicks` times (the window closed back to the tray
    between them). Beside it, a cold start's launch → window viewable and → panel load."""
    # Cold: a new home each time; the first start of the world (its caches cold) is dropped.
    colds = [_cold_start(world, program, world.new_home(f"tray-cold-{n}"))
             for n in range(COLD_STARTS + 1)][1:]
    cold = {field: statistics.median(c[field] for c in colds) for field in ("shown", "load")}
    home = world.new_home("tray-click")
    known = {group.pid for group in world.procs.groups}
    since = world.sites.mark()
    group = world.procs.start("tray-click", [program, AUTOSTART], home.env(world), cwd=home.home)
    known.add(group.pid)
    shown = []
    try:
        world.sites.wait_event("load", since, timeout=figures.LOAD_TIMEOUT,
                               host=world.panel_host, path="/panel", frame="top")
        window = world.screen.wait_window(pid=group.pid, mapped=False, timeout=30)
        item = world.desktop.wait_tray_item(timeout=20)
        time.sleep(SETTLE)
        for _ in range(clicks + 1):
            started = time.monotonic()
            item.activate()
            shown.append(figures._shown_after(window, started, timeout=10))
            time.sleep(1)
            window.close()
            figures._wait(lambda: not window.mapped(), 10)
            time.sleep(2)
    finally:
        pids = tree.members(group.pid, known)
        group.end(grace=5)
        tree.end(pids)
        tree.reap_adopted(known)
        world.procs.groups.remove(group)
    # The first click maps the window for the first time: kept apart from the warm ones.
    return {"first": shown[0], "warm": shown[1:], "cold": cold}


def _cold_start(world, program, home):
    """Launch → main window viewable, and → the panel's load stamp, on a fresh home."""
    known = {group.pid for group in world.procs.groups}
    since = world.sites.mark()
    launch = time.time()
    started = time.monotonic()
    group = world.procs.start("tray-cold", [program], home.env(world), cwd=home.home)
    known.add(group.pid)
    try:
        viewable = _first_viewable(world.screen, group.pid, started, timeout=30)
        load = world.sites.wait_event("load", since, timeout=figures.LOAD_TIMEOUT,
                                      host=world.panel_host, path="/panel", frame="top")
        doc = Doc(world.sites, {"doc": load["doc"], "href": load["href"]})
        stamp = doc.eval(figures.LOAD_STAMP_JS) / 1000.0
        return {"shown": viewable, "load": stamp - launch}
    finally:
        pids = tree.members(group.pid, known)
        group.end(grace=5)
        tree.end(pids)
        tree.reap_adopted(known)
        world.procs.groups.remove(group)


def _first_viewable(screen, pid, started, timeout):
    """Seconds from `started` to a window of `pid` viewable, polled every 2 ms, or None."""
    while time.monotonic() < started + timeout:
        if any(window.visible() for window in screen.toplevels(pid)):
            return time.monotonic() - started
        time.sleep(0.002)
    return None


def spelling(world, program, rounds):
    """The UI process's PSS (MiB) settled after start, and after focusing a field and typing in
    it (the dictionaries load at the first focused field), under each locale."""
    found = {}
    for label, locale in LOCALES:
        found[label] = []
        for number in range(rounds):
            log(f"spelling: {label}, {number + 1} of {rounds}")
            found[label].append(_spelling_once(world, program, locale, f"{locale}-{number}"))
    return found


def _spelling_once(world, program, locale, name):
    home = world.new_home(f"spelling-{name}")
    env = dict(home.env(world), LANG=locale, LANGUAGE="", LC_ALL="")
    known = {group.pid for group in world.procs.groups}
    since = world.sites.mark()
    group = world.procs.start(f"spelling-{name}", [program], env, cwd=home.home)
    known.add(group.pid)
    try:
        load = world.sites.wait_event("load", since, timeout=figures.LOAD_TIMEOUT,
                                      host=world.panel_host, path="/panel", frame="top")
        panel = Doc(world.sites, {"doc": load["doc"], "href": load["href"]})
        mark = world.sites.mark()
        panel.navigate(f"https://{world.panel_host}{FIELD_PAGE}")
        event = world.sites.wait_event("load", mark, timeout=figures.LOAD_TIMEOUT,
                                       host=world.panel_host, path=FIELD_PAGE, frame="top")
        page = Doc(world.sites, {"doc": event["doc"], "href": event["href"]})
        window = world.screen.wait_window(pid=group.pid, mapped=True, timeout=30)
        time.sleep(SETTLE)
        before = _ui_pss(group.pid)
        box = page.rect("#field")
        x, y = window.position()
        world.screen.click(x + box["x"] + box["width"] / 2, y + box["y"] + box["height"] / 2)
        page.eval("(() => { const f = document.getElementById('field'); f.focus();"
                  " f.setSelectionRange(f.value.length, f.value.length); })()")
        for character in TYPED:
            world.screen.press(_key(character))
        time.sleep(SETTLE)
        return {"after_start": before, "after_typing": _ui_pss(group.pid)}
    finally:
        pids = tree.members(group.pid, known)
        group.end(grace=5)
        tree.end(pids)
        tree.reap_adopted(known)
        world.procs.groups.remove(group)


def _key(character):
    return {" ": "space", ",": "comma", ".": "period"}.get(character, character)


def _ui_pss(pid):
    found = tree.memory([pid])
    return found[pid]["pss"] / 1024.0 if pid in found else None


def table(results):
    lines = []
    tray = results.get("tray_click")
    if tray:
        warm = [v for v in tray["warm"] if v is not None]
        cold = tray["cold"]
        lines.append("| from | to the main window viewable | to the panel loaded |")
        lines.append("|---|---|---|")
        lines.append(f"| tray click, started at login, warm (median of {len(warm)}) | "
                     f"{_ms(statistics.median(warm) if warm else None)} | (loaded already) |")
        lines.append(f"| tray click, the first after login | {_ms(tray['first'])} | "
                     "(loaded already) |")
        lines.append(f"| exec, cold start (median of {COLD_STARTS}) | {_ms(cold['shown'])} | "
                     f"{_ms(cold['load'])} |")
        lines.append("")
    spell = results.get("spelling")
    if spell:
        lines.append("| dictionaries | UI process PSS after start | after typing into a field |")
        lines.append("|---|---|---|")
        for label, samples in spell.items():
            start = [s["after_start"] for s in samples if s["after_start"] is not None]
            typed = [s["after_typing"] for s in samples if s["after_typing"] is not None]
            lines.append(f"| {label} (median of {len(samples)}) | "
                         f"{_mib(statistics.median(start) if start else None)} | "
                         f"{_mib(statistics.median(typed) if typed else None)} |")
    return "\n".join(lines)


def _ms(seconds):
    return "–" if seconds is None else f"{seconds * 1000:.0f} ms"


def _mib(value):
    return "–" if value is None else f"{value:.1f} MiB"
