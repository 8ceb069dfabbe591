#!/usr/bin/python3
"""The program against the engine's floor and its peers, in the end-to-end test world.

    bench/run.py --build DIR [--rounds N] [--idle-seconds S] [--calls N] [--switches N]
                 [--only KEY,...] [--artifacts DIR] [--wan with|only|without]
    bench/run.py --build DIR --profile N     the UI thread from exec to the panel's request
    bench/run.py --build DIR --soak [MIN]    a day's use in miniature (30 minutes by default)

Run by bench/run.sh, which installs the peers and builds what is needed. Prints one table of
medians and ratios, all measured in this run.
"""

import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

from harness import entry  # noqa: E402

# The page -> host call timed against WebKit's raw script message: clearing the badge, the
# cheapest desktop command, which answers null.
ROUND_TRIP_COMMAND = "set_badge"
CHANNEL_CALL = f"window.__pravelaHost.invoke('{ROUND_TRIP_COMMAND}', {{count: 0}})"
RAW_CALL = "window.webkit.messageHandlers.pravelaBench.postMessage({count: 0})"


def parse():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=5, help="measured rounds (5 at least for "
                        "figures worth quoting), after one warm-up round that is dropped")
    parser.add_argument("--idle-seconds", type=float, default=30)
    parser.add_argument("--calls", type=int, default=10000)
    parser.add_argument("--switches", type=int, default=5)
    parser.add_argument("--only", default="", help="contestant keys, comma-separated")
    parser.add_argument("--artifacts", default=None)
    parser.add_argument("--wan", choices=("with", "only", "without"), default="with",
                        help="the start on a real network (bench/runner/wan.py): beside the other "
                        "figures, alone, or not at all")
    parser.add_argument("--baseline", default=None, help="another build of the sample program "
                        "(its web-process extension folder beside it), started as one more "
                        "contestant")
    parser.add_argument("--starts-only", action="store_true",
                        help="only the fresh starts (start times and memory): no round trip, "
                        "idle, window switch or URL parsing")
    parser.add_argument("--spelling-rounds", type=int, default=3)
    parser.add_argument("--desktop-only", action="store_true",
                        help="only the tray click (started at login, warm, against a cold start) "
                        "and the spell checker's memory (bench/runner/desktop_figures.py)")
    parser.add_argument("--profile", type=int, default=0, metavar="N",
                        help="only profile N starts (after a dropped one) of the program and "
                        "the floor with the sandbox: the UI thread from exec to the panel's "
                        "request (bench/runner/profile.py)")
    parser.add_argument("--soak", type=float, nargs="?", const=30.0, default=None,
                        metavar="MINUTES", help="only the soak (bench/runner/soak.py): a day's "
                        "use in miniature, 30 minutes unless given")
    return parser.parse_args()


def main():
    args = parse()
    build = os.path.abspath(args.build)
    artifacts = os.path.abspath(args.artifacts or os.path.join(build, "bench", "runs", "latest"))
    if os.environ.get("PRAVELA_E2E_WORLD") is None:
        if os.path.exists(artifacts):
            shutil.rmtree(artifacts)
        os.makedirs(artifacts)
        entry.outer(artifacts)
    entry.enter(__file__, sys.argv[1:])
    return inside(args, build, artifacts)


def inside(args, build, artifacts):
    from harness.world import World
    from runner import contestants, report, rounds, tree, wan, wan_report

    tree.become_subreaper()
    program = os.path.join(build, "src", "pravela-desktop-sample")
    floor = os.path.join(build, "bench", "startup", "pravela_floor_window")
    world = World(artifacts, program=program)
    status = 1
    try:
        world.start()
        url = f"https://{world.panel_host}/panel"
        found = contestants.build(world, program, floor if os.access(floor, os.X_OK) else None,
                                  url, CHANNEL_CALL, RAW_CALL, args.baseline)
        if args.only:
            keys = set(args.only.split(","))
            found = [c for c in found if c.key in keys]
        if args.soak is not None:
            print(soak(world, found, args.soak, artifacts), flush=True)
        elif args.profile:
            print(profile_starts(world, found, args.profile, artifacts), flush=True)
        elif args.desktop_only:
            print(desktop(world, program, args, artifacts), flush=True)
        elif args.wan != "only":
            results = rounds.measure(world, found, args)
            results["command"] = ROUND_TRIP_COMMAND
            results["url"] = {} if args.starts_only else url_benchmark(build)
            print(report.table(found, results, args), flush=True)
            if not args.starts_only:
                print(desktop(world, program, args, artifacts), flush=True)
        only_one = args.profile or args.desktop_only or args.soak is not None
        if args.wan != "without" and not only_one:
            # Last: it routes the panel's name through the relay for the rest of the run.
            results = wan.measure(world, found, args, artifacts)
            print(wan_report.table(found, results, args.rounds), flush=True)
        status = 0
    finally:
        left = world.stop()
        if left:
            print("processes left running after the run:", file=sys.stderr)
            for pid, command in left:
                print(f"  {pid} {command}", file=sys.stderr)
        print(f"artifacts: {artifacts}", file=sys.stderr, flush=True)
    return status


def desktop(world, program, args, artifacts):
    from runner import desktop_figures, figures
    results = {"tray_click": desktop_figures.tray_click(world, program, args.switches),
               "spelling": desktop_figures.spelling(world, program, args.spelling_rounds)}
    figures.dump(os.path.join(artifacts, "desktop.json"), results)
    return desktop_figures.table(results)


def soak(world, found, minutes, artifacts):
    from runner import soak as soak_run
    from runner import soak_report
    results = soak_run.measure(world, found, minutes, artifacts)
    summary = soak_report.table(results)
    with open(os.path.join(artifacts, "soak.md"), "w", encoding="utf-8") as f:
        f.write(summary + "\n")
    picture = os.path.join(artifacts, "soak.png")
    if not soak_report.plot(results, picture):
        summary += "\n(no plot: python3-matplotlib is missing)"
    load = results["load"]
    return (summary + f"\nload average (1, 5, 15 min): {' '.join(load['start'])} at the start, "
            f"{' '.join(load['end'])} at the end")


def profile_starts(world, found, rounds, artifacts):
    from runner import profile
    chosen = [c for c in found if c.key in ("program", "baseline", "floor-sandbox")]
    summary = profile.table(profile.measure(world, chosen, rounds))
    with open(os.path.join(artifacts, "profile.md"), "w", encoding="utf-8") as f:
        f.write(summary)
    return summary


def url_benchmark(build):
    """The URL library's own benchmark (bench/url/run.sh): its 'all' line, or why not."""
    script = os.path.join(HERE, "url", "run.sh")
    try:
        done = subprocess.run([script, build], capture_output=True, text=True, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as error:
        return {"error": str(error)}
    if done.returncode != 0:
        return {"error": (done.stderr or done.stdout).strip().splitlines()[-1:]}
    for line in done.stdout.splitlines():
        parts = line.split()
        if parts and parts[0] == "all":
            return {"ours": float(parts[4]), "node": float(parts[7]),
                    "ratio": float(parts[10].rstrip("x"))}
    return {"error": "no summary line"}


if __name__ == "__main__":
    sys.exit(main())
