"""The soak's table (markdown) and its plot (PNG: the tree's PSS over time per contestant)."""

import statistics

# The first sixth of the run is the page settling in (caches filling, code compiled): the
# growth slope is fitted to what comes after it.
WARM_UP_FRACTION = 1 / 6


def slope_per_hour(samples, minutes):
    """MiB per hour by least squares over the samples after the warm-up, or None."""
    skip = minutes * 60 * WARM_UP_FRACTION
    points = [(s["t"], s["pss_mib"]) for s in samples if s["t"] >= skip]
    if len(points) < 2:
        points = [(s["t"], s["pss_mib"]) for s in samples]
    if len(points) < 2:
        return None
    mean_t = statistics.fmean(t for t, _ in points)
    mean_m = statistics.fmean(m for _, m in points)
    spread = sum((t - mean_t) ** 2 for t, _ in points)
    if spread == 0:
        return None
    return sum((t - mean_t) * (m - mean_m) for t, m in points) / spread * 3600


def _fmt(value, digits=1, suffix=""):
    return "–" if value is None else f"{value:,.{digits}f}{suffix}".replace(",", " ")


def rows(results):
    """{key: the table's figures}."""
    found = {}
    for key, subject in results["subjects"].items():
        pss = subject["pss"]
        hidden = subject["hidden"]
        hidden_seconds = sum(p["seconds"] for p in hidden)
        found[key] = {
            "label": subject["label"],
            "first": pss[0]["pss_mib"] if pss else None,
            "last": pss[-1]["pss_mib"] if pss else None,
            "peak": max((s["pss_mib"] for s in pss), default=None),
            "slope": slope_per_hour(pss, results["minutes"]),
            "cpu": pss[-1]["cpu_s"] - pss[0]["cpu_s"] if len(pss) > 1 else None,
            "hidden_cpu_per_min": (sum(p["cpu_s"] for p in hidden) / hidden_seconds * 60
                                   if hidden_seconds else None),
            "hidden_wakeups": (sum(p["wakeups"] for p in hidden) / hidden_seconds
                               if hidden_seconds else None),
            "hidden_seconds": hidden_seconds,
            "popups": subject["popups"],
            "failures": len(subject["failures"]),
        }
    return found


def table(results):
    found = rows(results)
    lines = ["| contestant | PSS at 1st min | PSS at end | peak | growth (MiB/h) | "
             "CPU s (1st → last sample) | CPU s per hidden min | wake-ups/s hidden | "
             "popups | failed steps |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    for row in found.values():
        lines.append(
            f"| {row['label']} | {_fmt(row['first'])} MiB | {_fmt(row['last'])} MiB | "
            f"{_fmt(row['peak'])} MiB | {_fmt(row['slope'], 1)} | {_fmt(row['cpu'], 1)} | "
            f"{_fmt(row['hidden_cpu_per_min'], 2)} | {_fmt(row['hidden_wakeups'], 0)} | "
            f"{row['popups']} | {row['failures']} |")
    lines.append("")
    lines.append(_goals(found))
    return "\n".join(lines)


def _goals(found):
    program = found.get("program")
    if program is None:
        return "goals: no program in this run"
    peers = [r["slope"] for k, r in found.items()
             if k in ("minibrowser", "chromium") and r["slope"] is not None]
    words = []
    if peers and program["slope"] is not None:
        best = min(peers)
        met = program["slope"] <= best
        words.append(f"growth {_fmt(program['slope'])} MiB/h against the best peer's "
                     f"{_fmt(best)} MiB/h: {'met' if met else 'missed'}")
    floor = found.get("floor-sandbox")
    if floor and floor["hidden_cpu_per_min"] and program["hidden_cpu_per_min"] is not None:
        ratio = program["hidden_cpu_per_min"] / floor["hidden_cpu_per_min"]
        words.append(f"hidden CPU {ratio:.2f}× the floor's (≤ 1.10×: "
                     f"{'met' if ratio <= 1.10 else 'missed'})")
    return "goals: " + "; ".join(words) if words else "goals: not comparable in this run"


def plot(results, path):
    """PSS of each contestant's tree over the run; False when matplotlib is missing."""
    try:
        import matplotlib
        matplotlib.use("Agg")
        from matplotlib import pyplot
    except ImportError:
        return False
    figure, axes = pyplot.subplots(figsize=(8, 4.5), dpi=100)
    for subject in results["subjects"].values():
        points = subject["pss"]
        axes.plot([p["t"] / 60 for p in points], [p["pss_mib"] for p in points], marker=".",
                  label=subject["label"])
    axes.set_xlabel("minutes")
    axes.set_ylabel("PSS of the process tree (MiB)")
    axes.set_title(f"Soak, {results['minutes']} min: memory over time")
    axes.set_ylim(bottom=0)
    axes.grid(True, alpha=0.3)
    axes.legend(loc="lower right")
    figure.tight_layout()
    figure.savefig(path)
    pyplot.close(figure)
    return True
