#!/usr/bin/python3
"""Shows the sample build of the program against the sample sites, in the hermetic world.

    demo.py BUILD_DIR [--screenshot PATH] [--headless] [--panel-host H] [--identifier I]

With a display ($DISPLAY) the program appears there; the tray, notifications and the default
browser are the world's test services, so the demo prints what they receive and offers their
clicks on the terminal. Without a display (or with --headless) it runs under Xvfb, waits for the
panel, saves a screenshot and quits through the tray menu. Everything it started ends with it.
"""

import argparse
import os
import select
import shutil
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

from harness import entry, namespace  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))


def parse():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=os.path.join(REPO, "build"))
    parser.add_argument("--screenshot", default=os.path.join(REPO, "out", "demo.png"))
    parser.add_argument("--headless", action="store_true")
    parser.add_argument("--panel-host", default="pravela.test")
    parser.add_argument("--identifier", default="test.pravela.desktop")
    return parser.parse_args()


def say(text):
    print(text, flush=True)


def main():
    args = parse()
    program = os.path.join(os.path.abspath(args.build), "src", "pravela-desktop-sample")
    artifacts = os.path.join(os.path.abspath(args.build), "demo")
    if os.environ.get(namespace.STAGE) is None:
        if not os.access(program, os.X_OK):
            say(f"The sample build is missing: {program}\nBuild it first: tools/build.sh")
            return 1
        shutil.rmtree(artifacts, ignore_errors=True)
        os.makedirs(artifacts)
        display = None if args.headless else (os.environ.get("DISPLAY") or None)
        if display is not None and not reachable(display):
            say(f"Cannot open the display {display}: showing the program under Xvfb instead.")
            display = None
        try:
            entry.outer(artifacts, display)
        except (OSError, ValueError) as error:
            say(f"Cannot reach the display {display}: {error}")
            return 1
    own_bus = entry.enter(__file__, sys.argv[1:])
    return run(args, program, artifacts, interactive=own_bus)


def reachable(display):
    try:
        from Xlib import display as xdisplay
        xdisplay.Display(display).close()
        return True
    except Exception:  # any failure to connect or to authenticate
        return False


def run(args, program_path, artifacts, interactive):
    from harness.world import World

    world = World(artifacts, args.panel_host, args.identifier, program_path)
    ending = {"signal": None}

    def on_signal(signum, _frame):
        ending["signal"] = signum

    status = 1
    try:
        say("Starting the sample sites and the desktop services...")
        world.start(own_bus=interactive)
        home = world.new_home("demo")
        program = world.program(home, name="pravela-desktop-sample").start()
        say(f"Started {program_path}")
        window = program.main_window(timeout=60)
        doc = world.sites.wait_doc(timeout=60, host=args.panel_host, path="/panel", frame="top")
        doc.wait_event("load", timeout=60)
        say(f"The panel https://{args.panel_host}/panel is showing in the window "
            f"\"{window.title}\" ({window.size()[0]} x {window.size()[1]}).")
        if interactive:
            # From here Ctrl+C ends the program through its normal exit path, then the demo.
            for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                signal.signal(signum, on_signal)
            status = interact(world, program, home, ending)
        else:
            status = headless(world, program, window, args.screenshot)
    except Exception as error:  # the demo explains instead of printing a trace
        say(f"The demo failed: {error}")
        for group in world.procs.groups:
            if group.name.startswith("pravela"):
                say(f"--- program output ({group.log_path}) ---\n{group.log()[-3000:]}")
    finally:
        left = world.stop()
        if left:
            say("Still running after the demo (ended with the namespace): "
                + ", ".join(command for _pid, command in left))
    return status


def headless(world, program, window, screenshot):
    from harness.procs import wait_until
    # "load" comes before the first paint reaches the screen: wait for a picture.
    inner = (*window.position(), *window.size())
    try:
        wait_until(lambda: len(world.screen.colours(inner)) > 8, 30, what="the page to paint")
    except TimeoutError:
        say("The page did not paint within 30 s; the screenshot shows what there is.")
    time.sleep(0.3)
    os.makedirs(os.path.dirname(os.path.abspath(screenshot)), exist_ok=True)
    world.screen.screenshot(screenshot, window.outer_rect())
    say(f"Screenshot of the program: {screenshot}")
    item = world.desktop.wait_tray_item("pravela", timeout=20)
    item.click("Sair")
    status = program.wait_exit(20)
    say(f"Chose \"Sair\" in the tray menu: the program exited with status {status}.")
    return 0 if status == 0 else 1


def interact(world, program, home, ending):
    say("\nThe tray, the notification server and the default browser here are the test world's;"
        "\nwhat they receive is printed below. Closing the window only hides it, as in the"
        "\nproduct: bring it back through the tray.\n"
        "  a + Enter   left click on the tray icon (Abrir a Pravela)\n"
        "  s + Enter   \"Sair\" in the tray menu (ends the program and the demo)\n"
        "  Ctrl+C      end the demo\n")
    seen_notes, seen_opened = 0, 0
    tty = sys.stdin.isatty()
    while program.running() and ending["signal"] is None:
        notes = world.desktop.notifications()
        for note in notes[seen_notes:]:
            say(f"[notificação] {note['summary']} — {note['body']}")
        seen_notes = len(notes)
        opened = home.opened()
        for record in opened[seen_opened:]:
            say(f"[abriria fora, com o programa padrão de {record['handler']}] "
                f"{' '.join(record['uris'])}")
        seen_opened = len(opened)
        if tty and select.select([sys.stdin], [], [], 0.5)[0]:
            command = sys.stdin.readline().strip().lower()
            try:
                item = world.desktop.wait_tray_item("pravela", timeout=2)
                if command == "a":
                    item.activate()
                elif command == "s":
                    item.click("Sair")
            except Exception as error:
                say(f"The tray item did not answer: {error}")
        elif not tty:
            time.sleep(0.5)
    if program.running():
        say("Ending the program (SIGTERM, its normal exit path)...")
        status = program.terminate()
    else:
        status = program.wait_exit(5)
    say(f"The program exited with status {status}.")
    return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
