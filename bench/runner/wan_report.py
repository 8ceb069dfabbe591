"""The WAN scenario's table: start -> ready cold and warm in each link profile, beside what each
contestant sent over the link."""

from runner.report import _fmt, _median, _ratio

# (phase, contestant) -> the most the program may take, as a share of that contestant's time.
TARGETS = {("warm", "minibrowser"): 0.8, ("warm", "chromium"): 0.65, ("cold", "minibrowser"): 1.0}
TARGET_PROFILE_MS = 40


def table(contestants, wan, rounds):
    lines = [f"Start on a real network: the bench site (TLS, HTTP/2) through a relay; medians of "
             f"{rounds} rounds (a warm-up dropped, order rotated); cold: a new home, warm: the "
             "same home started again; page sent: start → nginx has sent the page (the engine's "
             "start plus the link's round trips); conns, reqs, KiB down: over the link until "
             "ready."]
    width = (26, 26, 9, 11, 9, 11, 7, 6, 10, 0)

    def row(*cells):
        lines.append("".join(str(c).ljust(w) for c, w in zip(cells, width)).rstrip())

    for profile, result in wan.items():
        check = result["check"]
        lines.append("")
        lines.append(f"link {profile}: relay check {'ok' if check['ok'] else 'FAILED'} — "
                     f"first byte {check['ttfb'] * 1000:.0f} ms (3 round trips: "
                     f"{check['ttfb_expected'] * 1000:.0f}), 1 MiB in "
                     f"{check['transfer'] * 1000:.0f} ms (expected "
                     f"{check['transfer_expected'] * 1000:.0f}), {check['protocol']}")
        row("start → ready (ms)", "contestant", "median", "program ÷", "target", "page sent",
            "conns", "reqs", "KiB down", "protocol")
        for phase in ("cold", "warm"):
            medians = {c.key: _median([s["ready"] * 1000 for s in result["starts"][c.key][phase]
                                       if s]) for c in contestants if c.key in result["starts"]}
            ours = medians.get("program")
            for index, c in enumerate(x for x in contestants if x.key in medians):
                samples = [s for s in result["starts"][c.key][phase] if s]
                target = TARGETS.get((phase, c.key)) if profile.startswith(
                    f"{TARGET_PROFILE_MS} ms") else None
                protocols = sorted({p for s in samples for p in s["protocols"]})
                failed = len(result["starts"][c.key][phase]) - len(samples)
                label = c.label + (f" ({failed} failed)" if failed else "")
                ratio = "" if c.key == "program" else _ratio(ours, medians[c.key])
                row(phase if index == 0 else "", label, _fmt(medians[c.key]), ratio,
                    f"≤ {target:.2f}×" if target else "",
                    _fmt(_median([s["page_answered"] * 1000 for s in samples
                                  if s["page_answered"] is not None])),
                    _fmt(_median([s["connections"] for s in samples])),
                    _fmt(_median([s["requests"] for s in samples])),
                    _fmt(_median([s["down"] / 1024 for s in samples])),
                    ",".join(protocols))
    return "\n".join(lines)
