"""Where the UI thread's time goes from exec to the panel's request leaving.

Each start runs under `perf record` (cpu-clock samples with DWARF call chains, and the
scheduler's switches, on the monotonic clock; the sample server's request time is moved onto
it). Of the main thread's
window [exec, GET /panel], the summary gives the on-CPU time by function (self and inclusive)
and the off-CPU time by where the thread went to sleep, for the program and the floor with the
sandbox side by side.
"""

import os
import signal
import statistics
import subprocess
import time

from runner import figures
from runner.rounds import log

PERF = "perf"
FREQUENCY = 2000
# Frames that say nothing about who asked (the unwinder's own and the C library's plumbing).
PLUMBING = ("_start", "__libc_start", "__libc_start_call_main", "main", "[unknown]",
            "g_main_context_dispatch", "g_main_context_iterate", "g_main_loop_run",
            "g_main_context_iteration")
SHOWN = 25
LOAD_CALL = "webkit_web_view_load_uri"


def measure(world, contestants, rounds):
    found = {}
    for contestant in contestants:
        contestant.home = world.new_home(f"profile-{contestant.key}")
        if contestant.prepare:
            contestant.prepare(contestant.home)
        found[contestant.key] = []
        for number in range(rounds + 1):
            log(f"profile {contestant.key} {number}{' (warm-up, dropped)' if number == 0 else ''}")
            sample = _one(world, contestant, number)
            if number > 0 and sample is not None:
                found[contestant.key].append(sample)
    return found


def _one(world, contestant, number):
    data = os.path.join(world.run_dir, f"perf-{contestant.key}-{number}.data")
    sites = world.sites
    since = sites.mark()
    argv = [PERF, "record", "-q", "-o", data, "-k", "CLOCK_MONOTONIC", "-F", str(FREQUENCY),
            "-e", "cpu-clock", "-e", "sched:sched_switch", "--call-graph", "dwarf,16384", "--",
            *contestant.argv(contestant.home)]
    # perf stamps on the monotonic clock; the sample server on the wall clock.
    wall_minus_monotonic = time.time() - time.monotonic()
    launch = time.monotonic()
    group = world.procs.start(f"perf-{contestant.key}", argv, contestant.home.env(world),
                              cwd=contestant.home.home)
    try:
        sites.wait_event("load", since, timeout=figures.LOAD_TIMEOUT, host=world.panel_host,
                         path="/panel", frame="top")
        got = [r["time"] for r in sites.requests(since, host=world.panel_host, path="/panel",
                                                 method="GET")]
        if not got:
            raise RuntimeError("no GET /panel")
        time.sleep(0.5)
    except (RuntimeError, TimeoutError) as error:
        log(f"profile {contestant.key} failed: {error}")
        return None
    finally:
        _stop(group)
        world.procs.groups.remove(group)
    return _summary(data, launch, got[0] - wall_minus_monotonic)


def _stop(group):
    """The contestant first, then perf, which writes its file once its child is gone."""
    for pid in _children(group.pid):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    if group.wait(30) is None:
        group.signal(signal.SIGINT)
        if group.wait(30) is None:
            group.end(grace=3)
    group.end(grace=3)


def _children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children", encoding="ascii") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def _events(data):
    """(tid, time, event, fields, frames innermost first) from `perf script`."""
    done = subprocess.run([PERF, "script", "-i", data, "-F", "tid,time,event,trace,ip,sym",
                           "--ns"], capture_output=True, text=True, errors="replace",
                          timeout=900)
    event = None
    for line in done.stdout.splitlines():
        if not line.strip():
            if event:
                yield event
            event = None
            continue
        if not line.startswith(("\t", " ")) or event is None:
            parts = line.split()
            if len(parts) < 3:
                continue
            try:
                tid, stamp = int(parts[0]), float(parts[1].rstrip(":"))
            except ValueError:
                continue
            event = (tid, stamp, parts[2].rstrip(":"), " ".join(parts[3:]), [])
        else:
            words = line.split(None, 1)
            if len(words) == 2:
                event[4].append(words[1].split("+0x")[0].strip())
    if event:
        yield event


def _first_own(frames):
    for frame in frames:
        if frame not in PLUMBING and not frame.startswith(("0x", "[")):
            return frame
    return "[unknown]"


def _summary(data, launch, request):
    main_tid = None
    self_ms, inclusive_ms, off_ms = {}, {}, {}
    on_total = 0.0
    period = 1000.0 / FREQUENCY
    slept = None
    # When the UI thread first asks the engine for the page, and its CPU time until then.
    load_call, on_before_call = None, 0.0
    for tid, stamp, event, fields, frames in _events(data):
        if main_tid is None and event == "cpu-clock":
            main_tid = tid
        if tid != main_tid or stamp < launch or stamp > request:
            continue
        if load_call is None and LOAD_CALL in frames:
            load_call = stamp
        if event == "cpu-clock":
            on_total += period
            if load_call is None:
                on_before_call += period
            self_ms[_first_own(frames)] = self_ms.get(_first_own(frames), 0) + period
            for frame in set(frames):
                inclusive_ms[frame] = inclusive_ms.get(frame, 0) + period
            if slept is not None:
                off_ms[slept[1]] = off_ms.get(slept[1], 0) + (stamp - slept[0]) * 1000
                slept = None
        elif event.startswith("sched:sched_switch") and "prev_state=R " not in fields:
            # Recorded on the thread going to sleep; its next sample is when it ran again.
            slept = (stamp, _waiting_caller(frames))
    return {"request_ms": (request - launch) * 1000, "on_cpu_ms": on_total,
            "load_call_ms": (load_call - launch) * 1000 if load_call else None,
            "on_cpu_before_load_call_ms": on_before_call,
            "self": self_ms, "inclusive": inclusive_ms, "off_cpu": off_ms}


def _waiting_caller(frames):
    """Who the thread slept for: the first frame above the poll or lock it slept in."""
    skip = ("poll", "__poll", "ppoll", "__GI___poll", "g_poll", "futex", "__futex_abstimed_wait",
            "pthread_cond", "g_cond_wait", "__lll_lock_wait", "schedule", "__schedule",
            "read", "__libc_read", "__GI___libc_read", "syscall", "g_main_context_poll",
            "g_main_context_poll_unlocked", "do_syscall_64", "entry_SYSCALL_64")
    kept = [f for f in frames if not f.startswith(skip) and not f.startswith(("0x", "["))
            and "sys_" not in f and not f.startswith(("__x64", "do_", "entry_", "__sched",
                                                      "futex_", "__do_sys", "__se_sys"))]
    return " < ".join(kept[:3]) or "[unknown]"


def table(found):
    """Markdown: the request time, then each contestant's top UI-thread costs (medians)."""
    lines = []
    for key, samples in found.items():
        if not samples:
            lines.append(f"{key}: no profile")
            continue
        request = statistics.median(s["request_ms"] for s in samples)
        on = statistics.median(s["on_cpu_ms"] for s in samples)
        calls = [s["load_call_ms"] for s in samples if s["load_call_ms"] is not None]
        before = statistics.median(s["on_cpu_before_load_call_ms"] for s in samples)
        call = f"{statistics.median(calls):.0f} ms" if calls else "not seen"
        lines.append(f"\n### {key}: request leaves at {request:.0f} ms (median of "
                     f"{len(samples)}); UI thread on CPU {on:.0f} ms of it; the page asked of "
                     f"the engine at {call}, after {before:.0f} ms on CPU\n")
        for title, field in (("inclusive on-CPU", "inclusive"), ("self on-CPU", "self"),
                             ("off-CPU (asleep in)", "off_cpu")):
            lines.append(f"| {title} | ms |\n|---|---|")
            for name, value in _top(samples, field):
                lines.append(f"| `{name[:110]}` | {value:.1f} |")
            lines.append("")
    return "\n".join(lines)


def _top(samples, field):
    names = set()
    for sample in samples:
        names.update(sample[field])
    medians = {name: statistics.median(s[field].get(name, 0) for s in samples) for name in names}
    return sorted(((n, v) for n, v in medians.items() if n not in PLUMBING),
                  key=lambda item: -item[1])[:SHOWN]
