"""Base class of the scenario tests: each test gets a fresh user (HOME, XDG folders, default
handlers), starts the program itself, and leaves nothing running behind it."""

import json
import os
import unittest

WORLD = None  # set by run.py once the world is up

# Where a frame element's content starts in its page's viewport, once scrolled into view.
FRAME_ORIGIN = """
(() => {
  const frame = document.querySelector(%s);
  frame.scrollIntoView();
  const box = frame.getBoundingClientRect();
  return [box.x + frame.clientLeft, box.y + frame.clientTop];
})()
"""


class Scenario(unittest.TestCase):
    # Seconds the program may take to show its window on a slow machine.
    START_TIMEOUT = 45

    def setUp(self):
        if WORLD is None:
            raise RuntimeError("scenarios run inside the test world: tests/e2e/run.py")
        self.world = WORLD
        self.sites = WORLD.sites
        self.desktop = WORLD.desktop
        self.screen = WORLD.screen
        self.home = WORLD.new_home(self.id().rsplit(".", 2)[-1])
        if self.desktop is not None:
            self.desktop.reset()
        self.since = self.sites.mark()
        self.programs = []

    def start_program(self, *args, home=None, name=None, env=None):
        """Starts the sample build as the test's user (or `home`), with `env` added to the
        user's environment (GDK_SCALE: a high-resolution screen); returns the Program."""
        program = self.world.program(home or self.home, args,
                                     name or f"{self.id().rsplit('.', 1)[-1]}-{len(self.programs)}",
                                     env)
        self.programs.append(program)
        return program.start()

    def start_and_show(self, *args, env=None):
        """Starts the program and waits for its main window on screen and the panel loaded."""
        program = self.start_program(*args, env=env)
        try:
            window = program.main_window(timeout=self.START_TIMEOUT)
        except TimeoutError:
            status = program.group.wait(0)
            state = "still running" if status is None else f"exited with {status}"
            raise AssertionError(
                f"no main window (program {state})"
                f"\n--- program output ---\n{program.output()}") from None
        return program, window

    def window_labelled(self, program, label, mapped=True, timeout=20):
        """The program's window whose role is the label the program gave it."""
        def find():
            for window in program.windows():
                if window.role() == label and (mapped is None or window.mapped() == mapped):
                    return window
            return None
        return self.wait_for(find, timeout, f"the window {label} (mapped={mapped})")

    def panel_doc(self, timeout=30, path="/panel"):
        """The panel's live top-level document (loaded in the main window)."""
        return self.sites.wait_doc(timeout=timeout, host=self.world.panel_host, path=path,
                                   frame="top")

    def start_on(self, path="/panel"):
        """The program on screen with the panel loaded, then sent to `path` (a panel page) by
        script; answers the program, its main window and the loaded page's document."""
        program, main = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        if path == "/panel":
            return program, main, panel
        panel.navigate(f"https://{self.world.panel_host}{path}")
        doc = self.panel_doc(path=path)
        doc.wait_event("load")
        return program, main, doc

    def _failed(self):
        # unittest resets its success flag for the tearDown part: read the result instead.
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is None:
            return False
        return any(test is self or getattr(test, "test_case", None) is self
                   for test, _trace in result.failures + result.errors)

    def tearDown(self):
        failed = self._failed()
        if failed and self.screen is not None:
            name = self.id().rsplit(".", 1)[-1]
            try:
                path = self.world.screenshot(f"failed-{name}")
                print(f"\n  screenshot: {path}")
            except Exception as error:  # keep the original failure visible
                print(f"\n  no screenshot: {error}")
        for program in self.programs:
            if program.group is None:
                continue
            if failed:
                print(f"  {program.name} output: {program.group.log_path}")
            program.stop()

    # -- checks shared by many scenarios ---------------------------------------------------
    def assert_ended_cleanly(self, program, status=0):
        """The program exited with `status` and took all its processes with it."""
        self.assertEqual(program.wait_exit(15), status, f"exit status\n{program.output()}")
        self.assertEqual(program.leftovers(), [], "processes the program left running")

    def assert_size(self, window, width, height):
        """Inner size in logical pixels (the world runs at scale 1)."""
        self.assertEqual(window.size(), (width, height), f"inner size of {window}")

    def click_element(self, window, doc, selector, button=1, modifiers=(), count=1):
        """A real click (XTEST) in the middle of the element `selector` of page `doc`, shown
        in `window`, whose web view fills the window's inner area."""
        box = doc.rect(selector)
        x, y = window.position()
        scale = box["dpr"]
        self.screen.click(x + (box["x"] + box["width"] / 2) * scale,
                          y + (box["y"] + box["height"] / 2) * scale, button, modifiers, count)

    def click_in_frame(self, window, page, frame_selector, frame, selector, button=1):
        """A real click on the element `selector` of `frame`, the document shown by the frame
        element `frame_selector` of page `page` (scrolled into view first)."""
        left, top = page.eval(FRAME_ORIGIN % json.dumps(frame_selector))
        box = frame.rect(selector)
        x, y = window.position()
        scale = box["dpr"]
        self.screen.click(x + (left + box["x"] + box["width"] / 2) * scale,
                          y + (top + box["y"] + box["height"] / 2) * scale, button)

    def minimize(self, window):
        """The user minimizes the window. Asked once more if it bounced back: a window that
        was just brought forward may still get the tail of its own activation."""
        for attempt in range(2):
            window.minimize()
            try:
                return self.wait_for(window.minimized, 3 if attempt == 0 else 10,
                                     "the window to minimize")
            except AssertionError:
                if attempt == 1:
                    raise

    def wait_for(self, predicate, timeout=10, what="condition"):
        from harness.procs import wait_until
        try:
            return wait_until(predicate, timeout, what=what)
        except TimeoutError as error:
            raise AssertionError(str(error)) from None


def artifacts_dir():
    return WORLD.run_dir if WORLD else os.getcwd()
