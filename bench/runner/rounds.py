"""Rounds of fresh starts in rotating order (the first round is a warm-up and is dropped), then
the figures that need one running contestant each."""

import os
import sys
import time

from runner import figures

KEEP_DETAIL = ("pss", "uss", "rss")


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)


def measure(world, contestants, args):
    known = {group.pid for group in world.procs.groups}
    for contestant in contestants:
        contestant.home = world.new_home(contestant.key)
        if contestant.prepare:
            contestant.prepare(contestant.home)
    starts = {c.key: [] for c in contestants}
    for number in range(args.rounds + 1):
        shift = number % len(contestants)
        order = contestants[shift:] + contestants[:shift]
        log(f"round {number}{' (warm-up, dropped)' if number == 0 else ''}: "
            + ", ".join(c.key for c in order))
        for contestant in order:
            sample = _one_start(world, contestant, known,
                                f"screen-{contestant.key}" if number == 1 else None)
            if number > 0:
                starts[contestant.key].append(sample)
    results = {"starts": starts}
    if args.starts_only:
        figures.dump(os.path.join(world.run_dir, "results.json"), results)
        return results
    by_key = {c.key: c for c in contestants}
    results["round_trip"] = _round_trips(world, by_key, known, args.calls)
    results["idle"] = _idle(world, by_key, known, args.idle_seconds)
    results["switch"] = _switch(world, by_key, known, args.switches)
    figures.dump(os.path.join(world.run_dir, "results.json"), results)
    return results


def _one_start(world, contestant, known, screenshot):
    """One measured start, or None when the contestant failed it (its log says why)."""
    def sample(run):
        memory = run.memory(screenshot)
        return {"start": run.start_to_load, "request": run.start_to_request,
                "clocks_agree": run.clocks_agree,
                "processes": {str(pid): info for pid, info in memory.items()}}
    return _with_run(world, contestant, known, sample)


def _with_run(world, contestant, known, action):
    """`action(run)` on a fresh start of `contestant` (after it settled for as long as memory
    is measured after load), or None when it failed (logged)."""
    run = figures.Run(world, contestant, known)
    try:
        run.start()
        return action(run)
    except (RuntimeError, AssertionError, TimeoutError, OSError) as error:
        log(f"{contestant.key} failed: {str(error).splitlines()[0]}")
        return None
    finally:
        if run.group is not None:
            run.stop()


def _settled(action):
    def settle_then(run):
        run.settle()
        return action(run)
    return settle_then


def _round_trips(world, by_key, known, calls):
    found = {}
    for key in ("floor-sandbox", "program", "baseline") * 2:
        contestant = by_key.get(key)
        if contestant is None or contestant.channel is None:
            continue
        log(f"round trip: {key}")
        result = _with_run(world, contestant, known,
                           _settled(lambda run: figures.round_trip(run, calls)))
        if result is not None:
            found.setdefault(key, []).append(result)
    return found


def _idle(world, by_key, known, seconds):
    found = {}
    if "program" in by_key:
        log(f"idle: program, {seconds:g} s shown, minimized, hidden")
        found["program"] = _with_run(world, by_key["program"], known,
                                     _settled(lambda run: figures.idle_phases(run, seconds)))
    if "floor-sandbox" in by_key:
        log(f"idle: floor, {seconds:g} s shown, minimized")
        found["floor-sandbox"] = _with_run(world, by_key["floor-sandbox"], known,
                                           _settled(lambda run: figures.idle_phases(run, seconds,
                                                                                    False)))
    return found


def _switch(world, by_key, known, switches):
    if "program" not in by_key:
        return None
    log("window switch: program")
    return _with_run(world, by_key["program"], known,
                     _settled(lambda run: figures.window_switch(run, switches)))
