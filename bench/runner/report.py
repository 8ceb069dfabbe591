"""The one table the benchmark prints: medians of this run and the program's ratio to each."""

import statistics

TARGETS = {
    ("start", "floor-sandbox"): 1.0, ("start", "minibrowser"): 0.8,
    ("start", "chromium"): 0.65,
    ("pss", "floor-sandbox"): 1.0, ("pss", "minibrowser"): 0.8, ("pss", "chromium"): 0.65,
}
FRAME_MS = 16.0


def _median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def _tree_total(sample, field):
    return sum(p[field] for p in sample["processes"].values()) / 1024.0


def _per_name(samples):
    """(name, median PSS in MiB, most processes of that name in one start), over the starts."""
    names, counts = {}, {}
    for sample in samples:
        totals, count = {}, {}
        for info in sample["processes"].values():
            totals[info["name"]] = totals.get(info["name"], 0) + info["pss"] / 1024.0
            count[info["name"]] = count.get(info["name"], 0) + 1
        for name, value in totals.items():
            names.setdefault(name, []).append(value)
            counts[name] = max(counts.get(name, 0), count[name])
    found = [(n, _median(v), counts[n]) for n, v in names.items()]
    return sorted(found, key=lambda item: -item[1])


def _fmt(value, digits=0):
    return "—" if value is None else f"{value:.{digits}f}"


def _ratio(ours, theirs):
    if ours is None or not theirs:
        return ""
    return f"{ours / theirs:.2f}×"


def _rows(contestants, starts, figure, value_of, digits):
    medians = {c.key: _median([value_of(s) for s in starts[c.key]]) for c in contestants}
    ours = medians.get("program")
    rows = []
    for c in contestants:
        target = TARGETS.get((figure, c.key))
        ratio = "" if c.key == "program" else _ratio(ours, medians[c.key])
        rows.append((c.label, _fmt(medians[c.key], digits), ratio,
                     f"≤ {target:.2f}×" if target else ""))
    return rows


def table(contestants, results, args):
    failed = {key: sum(1 for s in samples if s is None)
              for key, samples in results["starts"].items()}
    starts = {key: [s for s in samples if s is not None]
              for key, samples in results["starts"].items()}
    lines = []
    width = (34, 38, 14, 12, 10)

    def row(*cells):
        lines.append("".join(str(c).ljust(w) for c, w in zip(cells, width)).rstrip())

    rounds = min(len(v) for v in starts.values()) if starts else 0
    lines.append(f"Medians of {rounds} fresh starts each (a warm-up round dropped, order rotated), "
                 "all in this run.")
    row("figure", "contestant", "median", "program ÷", "target")
    row("-" * 33, "-" * 37, "-" * 13, "-" * 11, "-" * 9)
    for title, figure, value_of, digits in (
            ("start → panel load (ms)", "start", lambda s: s["start"] * 1000, 0),
            ("start → GET /panel (ms)", "request",
             lambda s: s["request"] * 1000 if s.get("request") is not None else None, 0),
            ("PSS of the tree (MiB)", "pss", lambda s: _tree_total(s, "pss"), 0),
            ("USS of the tree (MiB)", "uss", lambda s: _tree_total(s, "uss"), 0),
            ("RSS of the tree (MiB)", "rss", lambda s: _tree_total(s, "rss"), 0),
            ("processes", "count", lambda s: len(s["processes"]), 0)):
        for index, cells in enumerate(_rows(contestants, starts, figure, value_of, digits)):
            row(title if index == 0 else "", *cells)
    for c in contestants:
        parts = ", ".join(f"{name} {value:.0f}" + (f" (×{count})" if count > 1 else "")
                          for name, value, count in _per_name(starts[c.key]))
        lines.append(f"{'PSS by process (MiB)' if c is contestants[0] else '':34}"
                     f"{c.label}: {parts}")
    _round_trip_rows(results, row)
    _switch_rows(results.get("switch"), row)
    _idle_rows(results.get("idle") or {}, args, row)
    url = results.get("url") or {}
    if "error" in url:
        row("URL parsing (URLs/s)", f"not run: {url['error']}")
    elif url:
        row("URL parsing (URLs/s)", "pravela_url", f"{url['ours']:.0f}", f"{url['ratio']:.2f}×")
        row("", "Node's URL", f"{url['node']:.0f}")
    for key, count in failed.items():
        if count:
            lines.append(f"{key}: {count} starts failed (see the run's logs) and are left out")
    bad = [(key, i) for key, samples in starts.items() for i, s in enumerate(samples)
           if not s["clocks_agree"]]
    lines.append("clocks: launch ≤ server's GET /panel ≤ page's load stamp in every start"
                 if not bad else f"clocks DISAGREE in {len(bad)} starts: {bad}")
    return "\n".join(lines)


def _best(passes):
    return min(passes, key=lambda p: p["mean"]) if passes else None


def _round_trip_rows(results, row):
    found = results.get("round_trip") or {}
    ours, raw = _best(found.get("program")), _best(found.get("floor-sandbox"))
    baseline = _best(found.get("baseline"))
    if ours is None:
        row("round trip", "not measured")
        return
    command = results.get("command")
    for label, key, digits in (("round trip, mean (ms)", "mean", 3),
                               ("round trip, median (ms)", "median", 3),
                               ("round trip, p99 (ms)", "p99", 3),
                               ("burst of calls (calls/s)", "burst_per_second", 0)):
        target = "≥ 0.90×" if key == "burst_per_second" else ("≤ 1.10×" if key == "mean" else "")
        row(label, f"program: {command}", _fmt(ours[key], digits))
        if baseline:
            row("", f"baseline: {command}", _fmt(baseline[key], digits),
                _ratio(ours[key], baseline[key]))
        if raw:
            row("", "raw script message (floor)", _fmt(raw[key], digits),
                _ratio(ours[key], raw[key]), target)
    row("", f"calls: program {ours['outcome']!r}, raw {raw and raw['outcome']!r}")
    if ours["batch"] > 1:
        row("", f"the page's clock ticks in {ours['clock_tick']:.3f} ms: median and p99 are of "
            f"the mean of {ours['batch']} calls timed together")


def _switch_rows(switch, row):
    if switch is None:
        row("window switch (ms)", "not measured (the program was not run, or failed)")
        return
    if not switch.get("available"):
        row("window switch (ms)", "not available: the program showed no backoffice window")
        return
    there, back = _median(switch["there"]), _median(switch["back"])
    row("window switch (ms)", "panel → backoffice shown",
        _fmt(there * 1000 if there else None, 1), "", f"≤ {FRAME_MS:.0f} ms")
    row("", "backoffice → panel shown", _fmt(back * 1000 if back else None, 1), "",
        f"≤ {FRAME_MS:.0f} ms")
    row("", f"in place: {'yes' if switch['in_place'] else 'NO'}")


def _idle_rows(idle, args, row):
    title = f"idle wake-ups in {args.idle_seconds:g} s"
    ours = idle.get("program")
    if ours:
        for phase in ("shown", "minimized", "hidden"):
            row(title if phase == "shown" else "", f"program {phase}: UI thread / tree",
                f"{ours[phase]['ui']} / {ours[phase]['tree']}", "", "UI: 0" if phase == "shown"
                else "")
    floor = idle.get("floor-sandbox") or {}
    for phase in ("shown", "minimized"):
        if floor.get(phase):
            row("" if ours or phase != "shown" else title, f"floor {phase}: UI thread / tree",
                f"{floor[phase]['ui']} / {floor[phase]['tree']}")
