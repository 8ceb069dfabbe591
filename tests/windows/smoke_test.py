#!/usr/bin/python3
"""Smoke tests of the Windows shell under Wine, on a virtual display (run inside xvfb-run).

PRAVELA_WINE_RUN and PRAVELA_WINE_PREFIX name the Windows build's Wine runner and prefix;
PRAVELA_WINDOWS_DRIVER the driver program, PRAVELA_WINDOWS_PROGRAM the program itself,
PRAVELA_ARGUMENT_RECORDER a stand-in scheme handler that records its arguments.
"""

import itertools
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

RUN = os.environ["PRAVELA_WINE_RUN"]
PREFIX = os.environ["PRAVELA_WINE_PREFIX"]
DRIVER = os.environ["PRAVELA_WINDOWS_DRIVER"]
PROGRAM = os.environ["PRAVELA_WINDOWS_PROGRAM"]
RECORDER = os.environ["PRAVELA_ARGUMENT_RECORDER"]
_ids = itertools.count(1)


def wine(args, **kwargs):
    return [RUN, PREFIX, "--"] + list(args)


def windows_path(path):
    """A path of this machine as Wine's programs see it (drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def reg_text(text):
    """`text` as a string of a .reg file."""
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def wine_env(extra=None):
    env = dict(os.environ, WINEDEBUG="-all")
    env.update(extra or {})
    return env


class Driver:
    """The driver under Wine; its output lines are collected as they come."""

    def __init__(self, identifier, *args):
        self.proc = subprocess.Popen(wine([DRIVER] + list(args)), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     env=wine_env({"DRIVER_ID": identifier}), bufsize=1)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def expect(self, prefix, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(deadline - time.monotonic(), 0.01))
            except queue.Empty:
                line = None
            if line is None:
                raise AssertionError("no line starting with %r; seen %r" % (prefix, self.seen))
            self.seen.append(line)
            if line.startswith(prefix):
                return line

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def user_folder():
    users = os.path.join(PREFIX, "drive_c", "users")
    for name in os.listdir(users):
        if name != "Public" and os.path.isdir(os.path.join(users, name, "AppData")):
            return os.path.join(users, name)
    raise AssertionError("no user folder in the Wine prefix")


class ShellCase(unittest.TestCase):
    def setUp(self):
        self.identifier = "test.pravela.windriver%d.%d" % (os.getpid(), next(_ids))
        self.drivers = []

    def tearDown(self):
        for driver in self.drivers:
            driver.stop()

    def driver(self, *args):
        driver = Driver(self.identifier, *args)
        self.drivers.append(driver)
        return driver

    def placement_file(self):
        return os.path.join(user_folder(), "AppData", "Roaming", self.identifier,
                            ".window-state.json")


class StartupTests(unittest.TestCase):
    def test_without_a_runtime_the_program_fails_clearly_and_shows_nothing(self):
        done = subprocess.run(wine([PROGRAM]), capture_output=True, text=True, timeout=120,
                              env=wine_env())
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("o app da Pravela não conseguiu iniciar", done.stderr)
        self.assertIn("WebView2", done.stderr)
        self.assertNotIn("Failed to setup app", done.stderr)

    def test_the_loader_is_taken_from_the_programs_folder_only(self):
        # A copy of the program alone in its folder, started from a folder that holds a loader:
        # that loader is not the program's, and the start-up message names what is missing.
        loader = os.path.join(os.path.dirname(PROGRAM), "WebView2Loader.dll")
        self.assertTrue(os.path.exists(loader), "the build puts the loader beside the program")
        work = tempfile.mkdtemp(prefix="pravela-loader-")
        self.addCleanup(shutil.rmtree, work, True)
        alone = os.path.join(work, "alone")
        elsewhere = os.path.join(work, "elsewhere")
        os.makedirs(alone)
        os.makedirs(elsewhere)
        copy = os.path.join(alone, os.path.basename(PROGRAM))
        shutil.copy(PROGRAM, copy)
        shutil.copy(loader, elsewhere)
        done = subprocess.run(wine([copy]), capture_output=True, text=True, timeout=120,
                              env=wine_env(), cwd=elsewhere)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("o app da Pravela não conseguiu iniciar", done.stderr)
        self.assertIn("WebView2Loader.dll is not in the program's folder", done.stderr)


class SecondLaunchTests(ShellCase):
    def test_a_second_launch_hands_its_link_over_and_ends_with_zero(self):
        first = self.driver()
        first.expect("ready")
        started = time.monotonic()
        second = subprocess.run(wine([DRIVER, "pravela://panel/a?x=1"]), capture_output=True,
                                text=True, timeout=60, env=wine_env({"DRIVER_ID": self.identifier}))
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertNotIn("ready", second.stdout)
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(json.loads(first.expect("deep-link ")[len("deep-link "):]),
                         ["pravela://panel/a?x=1"])
        argv = first.expect("second-launch ")
        self.assertIn("pravela://panel/a?x=1", argv)


class WindowTests(ShellCase):
    def test_state_queries_follow_the_window(self):
        app = self.driver()
        app.expect("ready")
        app.send("window main")
        self.assertEqual(app.expect("window "), "window ok")
        app.send("move main 100 120")
        app.expect("move ok")
        app.send("size main 500 400")
        app.expect("size ok")
        app.send("geometry main")
        self.assertEqual(app.expect("geometry "),
                         "geometry 100 120 500 400 visible normal restored")
        app.send("maximize main")
        app.expect("maximize ok")
        app.send("geometry main")
        self.assertTrue(app.expect("geometry ").endswith("visible normal maximized"))
        app.send("hide main")
        app.expect("hide ok")
        app.send("geometry main")
        self.assertIn(" hidden ", app.expect("geometry "))
        app.send("geometry nothing")
        self.assertEqual(app.expect("geometry "), "geometry error no window")

    def test_placement_is_written_read_back_and_dropped_when_off_screen(self):
        app = self.driver()
        app.expect("ready")
        app.send("window main")
        app.expect("window ok")
        app.send("move main 150 160")
        app.send("size main 600 450")
        app.expect("size ok")
        app.send("exit 0")
        self.assertEqual(app.proc.wait(timeout=60), 0)
        with open(self.placement_file()) as source:
            saved = json.load(source)["main"]
        self.assertEqual((saved["x"], saved["y"], saved["width"], saved["height"]),
                         (150, 160, 600, 450))
        self.assertFalse(saved["maximized"])

        again = self.driver()
        again.expect("ready")
        again.send("window main")
        again.expect("window ok")
        again.send("geometry main")
        self.assertEqual(again.expect("geometry "),
                         "geometry 150 160 600 450 visible normal restored")
        again.send("exit 0")
        again.proc.wait(timeout=60)

        saved.update(x=-40000, y=-40000, prev_x=-40000, prev_y=-40000)
        with open(self.placement_file(), "w") as sink:
            json.dump({"main": saved}, sink)
        moved_off = self.driver()
        moved_off.expect("ready")
        moved_off.send("window main")
        moved_off.expect("window ok")
        moved_off.send("geometry main")
        x, y, width, height = map(int, moved_off.expect("geometry ").split()[1:5])
        self.assertGreater(x, -32000)  # not the remembered place
        self.assertEqual((width, height), (600, 450))  # the size still applies

    def test_full_screen_covers_the_monitor_and_is_remembered(self):
        app = self.driver()
        app.expect("ready")
        app.send("window main")
        app.expect("window ok")
        app.send("move main 150 160")
        app.send("size main 600 450")
        app.expect("size ok")
        app.send("key main ESC")  # windowed, Escape is the page's
        app.expect("key ok")
        app.send("screen main")
        self.assertEqual(app.expect("screen "), "screen framed inside-monitor")
        app.send("key main F11")
        app.expect("key ok")
        app.send("screen main")
        self.assertEqual(app.expect("screen "), "screen frameless covers-monitor")
        app.send("exit 0")
        self.assertEqual(app.proc.wait(timeout=60), 0)
        with open(self.placement_file()) as source:
            saved = json.load(source)["main"]
        self.assertTrue(saved["fullscreen"])
        self.assertTrue(saved["decorated"])
        # The place under the full screen, where leaving it comes back to.
        self.assertEqual((saved["x"], saved["y"], saved["width"], saved["height"]),
                         (150, 160, 600, 450))

        again = self.driver()
        again.expect("ready")
        again.send("window main")
        again.expect("window ok")
        again.send("screen main")
        self.assertEqual(again.expect("screen "), "screen frameless covers-monitor")
        again.send("key main ESC")
        again.expect("key ok")
        again.send("screen main")
        self.assertEqual(again.expect("screen "), "screen framed inside-monitor")
        again.send("geometry main")
        self.assertEqual(again.expect("geometry "),
                         "geometry 150 160 600 450 visible normal restored")
        again.send("exit 0")
        self.assertEqual(again.proc.wait(timeout=60), 0)
        with open(self.placement_file()) as source:
            self.assertFalse(json.load(source)["main"]["fullscreen"])


class DesktopTests(ShellCase):
    def test_tray_icon_is_added_and_a_left_click_reaches_the_program(self):
        app = self.driver()
        app.expect("ready")
        app.send("tray")
        self.assertIn("tip=Pravela", app.expect("area add id=1"))
        app.expect("tray ok")
        app.send("click")
        app.expect("icon click left pressed")
        app.expect("icon click left released")
        app.send("taskbar-restart")
        self.assertIn("tip=Pravela", app.expect("area add id=1"))

    def test_notifications_go_to_the_notification_area(self):
        app = self.driver()
        app.expect("ready")
        app.send("notify Sem bandeja\tcorpo")
        app.expect("area add id=2")  # no tray icon yet: a stand-in icon of its own
        self.assertIn("title=Sem bandeja body=corpo", app.expect("area modify id=2"))
        app.expect("notify-result ok")
        app.send("tray")
        app.expect("tray ok")
        app.send("notify Download concluído\tO arquivo está na pasta Downloads.")
        line = app.expect("area modify id=1")
        self.assertIn("title=Download concluído body=O arquivo está na pasta Downloads.", line)
        app.expect("notify-result ok")

    def test_overlay_reaches_the_taskbar_only_when_it_changes(self):
        app = self.driver()
        app.expect("ready")
        app.send("window main")
        app.expect("window ok")
        for state in ("on", "on", "off"):
            app.send("overlay main " + state)
            app.expect("overlay-result ok")
        overlays = [line for line in app.seen if line.startswith("overlay ")]
        self.assertEqual(overlays, ["overlay set 16x16", "overlay cleared"])

    def test_the_opener_reaches_the_handler_of_the_scheme(self):
        target = os.path.join(PREFIX, "drive_c", "opened-%d.txt" % os.getpid())
        if os.path.exists(target):
            os.remove(target)
        scheme = "pravtest%d" % os.getpid()
        # Windows reads a scheme's handler from the user's classes merged over the machine's;
        # Wine 8's ShellExecuteEx reads only HKEY_CLASSES_ROOT (a handler under
        # HKCU\Software\Classes alone answers "Path not found"), so the handler goes there.
        base = "HKCR\\" + scheme
        command = 'C:\\windows\\system32\\cmd.exe /c echo %%1> C:\\opened-%d.txt' % os.getpid()
        for args in (["/ve", "/d", "URL:" + scheme], ["/v", "URL Protocol", "/d", ""]):
            subprocess.run(wine(["reg", "add", base] + args + ["/f"]), check=True,
                           capture_output=True, env=wine_env(), timeout=60)
        subprocess.run(wine(["reg", "add", base + "\\shell\\open\\command", "/ve", "/d", command,
                             "/f"]), check=True, capture_output=True, env=wine_env(), timeout=60)
        app = self.driver()
        app.expect("ready")
        app.send("open %s://panel/x" % scheme)
        self.assertEqual(app.expect("open-result"), "open-result ok")
        # The handler's shell makes the file before it writes into it: wait for the words.
        deadline = time.monotonic() + 30
        opened = ""
        while time.monotonic() < deadline:
            if os.path.exists(target):
                with open(target) as file:
                    opened = file.read()
                if "://" in opened:
                    break
            time.sleep(0.2)
        self.assertIn("%s://panel/x" % scheme, opened)

    def register_handler(self, scheme, command):
        """`scheme`'s handler, registered with the command line `command` (Wine 8 reads only
        HKEY_CLASSES_ROOT, see above); through a .reg file, which keeps quotes as they are."""
        key = "HKEY_CLASSES_ROOT\\" + scheme
        lines = ["Windows Registry Editor Version 5.00", "",
                 "[%s]" % key, "@=" + reg_text("URL:" + scheme), '"URL Protocol"=""', "",
                 "[%s\\shell\\open\\command]" % key, "@=" + reg_text(command), ""]
        name = "handler-%s.reg" % scheme
        with open(os.path.join(PREFIX, "drive_c", name), "w", encoding="ascii") as file:
            file.write("\r\n".join(lines))
        subprocess.run(wine(["regedit", "/S", "C:\\" + name]), check=True, capture_output=True,
                       env=wine_env(), timeout=60)

    def test_an_address_reaches_a_handler_registered_with_quotes_as_one_argument(self):
        # Windows puts the address into the handler's command line: a quote and spaces that the
        # address kept would end the argument and start new ones (an attachment, say).
        name = "arguments-%d.txt" % os.getpid()
        record = os.path.join(PREFIX, "drive_c", name)
        if os.path.exists(record):
            os.remove(record)
        scheme = "pravargs%d" % os.getpid()
        self.register_handler(scheme, '"%s" C:\\%s /m "%%1"' % (windows_path(RECORDER), name))
        app = self.driver()
        app.expect("ready")
        app.send('open %s:a@b.test" /a "C:\\Users\\x\\secreto.txt' % scheme)
        self.assertEqual(app.expect("open-result"), "open-result ok")
        deadline = time.monotonic() + 30
        while not os.path.exists(record) and time.monotonic() < deadline:
            time.sleep(0.2)
        with open(record, encoding="utf-8") as file:
            arguments = file.read().splitlines()
        self.assertEqual(arguments, [
            "/m", "%s:a@b.test%%22%%20/a%%20%%22C:\\Users\\x\\secreto.txt" % scheme])


if __name__ == "__main__":
    unittest.main(verbosity=2)
