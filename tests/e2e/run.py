#!/usr/bin/python3
"""Runs end-to-end scenarios inside the hermetic test world.

    run.py --program PATH [--artifacts DIR] [--panel-host H] [--identifier I]
           [--desktop-option=OPT]... [--install-from BUILD] MODULE...
    run.py --no-program ... MODULE...     (tests of the world itself)
    run.py --no-gtk ...                   (a build without the GTK shell: reports skipped)

MODULE is a unittest name below tests/e2e (or below a --module-path folder), e.g.
scenarios.main_window or scenarios.main_window.MainWindow.test_first_run. Needs root, or
unprivileged user namespaces.
Exit status: 0 all passed, 1 a failure, 77 skipped.
"""

import argparse
import os
import shutil
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

from harness import entry, namespace  # noqa: E402

SKIPPED = 77


def parse():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--no-program", action="store_true")
    parser.add_argument("--no-gtk", action="store_true")
    parser.add_argument("--artifacts", default=os.path.join(os.getcwd(), "e2e-run"))
    parser.add_argument("--panel-host", default="pravela.test")
    parser.add_argument("--identifier", default="test.pravela.desktop")
    parser.add_argument("--install-from", metavar="BUILD",
                        help="a build folder whose `cmake --install` tree the scenarios may use")
    parser.add_argument("--desktop-option", action="append", default=[],
                        help="passed to tests/tools/with-desktop.sh (--no-wm, --no-bus)")
    parser.add_argument("--module-path", action="append", default=[], metavar="DIR",
                        help="one more folder to import MODULEs from (tests/load's scenarios)")
    parser.add_argument("modules", nargs="+")
    return parser.parse_args()


def main():
    args = parse()
    if os.environ.get(namespace.STAGE) is None:
        if args.no_gtk:
            print("SKIPPED: this build has no GTK shell, so there is no program to run end to "
                  "end", flush=True)
            return SKIPPED
        if not args.no_program and not (args.program and os.access(args.program, os.X_OK)):
            print(f"FAILED: the program is not built: {args.program}", flush=True)
            return 1
        if os.path.exists(args.artifacts):
            shutil.rmtree(args.artifacts)
        os.makedirs(args.artifacts)
        entry.outer(args.artifacts)
    own_bus = entry.enter(__file__, sys.argv[1:], args.desktop_option)
    return run_inner(args, own_bus)


def run_inner(args, own_bus):
    from harness import scenario
    from harness.world import World

    world = World(os.environ[entry.ARTIFACTS], args.panel_host, args.identifier,
                  None if args.no_program else os.path.abspath(args.program),
                  install_from=args.install_from and os.path.abspath(args.install_from))
    status = 1
    try:
        world.start(own_bus=own_bus, services="--no-bus" not in args.desktop_option)
        scenario.WORLD = world
        sys.path[1:1] = [os.path.abspath(folder) for folder in args.module_path]
        suite = unittest.defaultTestLoader.loadTestsFromNames(args.modules)
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
        status = 0 if result.wasSuccessful() else 1
    finally:
        left = world.stop()
        if left:
            print("FAILED: processes left running after the world was stopped:")
            for pid, command in left:
                print(f"  {pid} {command}")
            status = 1
        print(f"artifacts: {world.run_dir}", flush=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
