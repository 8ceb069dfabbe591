#!/usr/bin/python3
"""Smoke tests of the GTK shell's application side against the real thing.

Run inside tests/tools/with-desktop.sh (a private display, window manager and session bus);
PRAVELA_APP_DRIVER names the driver program. Arguments are unittest names, e.g. TrayTests.
"""

import itertools
import json
import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = os.environ.get("PRAVELA_APP_DRIVER", "")
SERVICES = os.path.join(HERE, "services.py")
ICONS = os.path.join(HERE, "..", "..", "..", "icons")
# Two sizes of the application icon: the tray host is offered both and picks.
ICON = ":".join(os.path.join(ICONS, name) for name in ("app-32.png", "app-256.png"))
_ids = itertools.count(1)


class Process:
    """A child whose output lines are collected as they come."""

    def __init__(self, args, env=None, cwd=None):
        self.args = args
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env, cwd=cwd,
                                     bufsize=1)
        self.lines = queue.Queue()
        self.seen = []
        self.errors = []
        threading.Thread(target=self._pump, args=(self.proc.stdout, self.lines),
                         daemon=True).start()
        threading.Thread(target=self._drain, daemon=True).start()

    @staticmethod
    def _pump(stream, sink):
        try:
            for line in stream:
                sink.put(line.rstrip("\n"))
        except ValueError:  # closed by stop()
            pass
        sink.put(None)

    def _drain(self):
        try:
            for line in self.proc.stderr:
                self.errors.append(line.rstrip("\n"))
        except ValueError:
            pass

    def expect(self, prefix, timeout=10.0):
        """The next line starting with prefix (earlier lines are kept in seen)."""
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            try:
                line = self.lines.get(timeout=max(remaining, 0.01))
            except queue.Empty:
                line = None
                remaining = 0
            if line is None and remaining <= 0 or line is None and self.proc.poll() is not None:
                raise AssertionError("no line starting with %r from %s; seen %r, errors %r" %
                                     (prefix, self.args, self.seen, self.errors))
            if line is None:
                continue
            self.seen.append(line)
            if line.startswith(prefix):
                return line

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait(self, timeout=10.0):
        return self.proc.wait(timeout=timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                stream.close()
            except (BrokenPipeError, ValueError):
                pass


def read_text(path):
    with open(path) as source:
        return source.read()


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(name, path, interface, method, args=None, reply=None, timeout=5000):
    result = bus().call_sync(name, path, interface, method, args,
                             GLib.VariantType(reply) if reply else None,
                             Gio.DBusCallFlags.NONE, timeout, None)
    return result.unpack() if result is not None else None


def get_property(name, path, interface, prop):
    return call(name, path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", (interface, prop)), "(v)")[0]


def name_has_owner(name):
    return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")[0]


def click_notify_in_tray_menu(child, watcher):
    """Shows the driver's tray and clicks its menu's Notify item, which notifies from the UI
    thread; answers the item's bus name."""
    child.send("tray")
    child.expect("tray")
    name = watcher.expect("registered").split(" ")[1]
    _, layout = call(name, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                     GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
    notify_id = [entry[0] for entry in layout[2]
                 if entry[1].get("label", "").startswith("Notify")][0]
    call(name, "/MenuBar", "com.canonical.dbusmenu", "Event",
         GLib.Variant("(isvu)", (notify_id, "clicked", GLib.Variant("i", 0), 0)))
    return name


class ShellTestCase(unittest.TestCase):
    def setUp(self):
        self.identifier = "test.pravela.driver%d" % next(_ids)
        self.children = []

    def tearDown(self):
        for child in self.children:
            child.stop()

    def driver(self, *args, env=None, cwd=None, icon=False):
        environment = dict(os.environ, DRIVER_ID=self.identifier)
        if icon:
            environment["DRIVER_ICON"] = ICON
        environment.update(env or {})
        child = Process([DRIVER] + list(args), env=environment, cwd=cwd)
        self.children.append(child)
        return child

    def service(self, kind):
        child = Process([sys.executable, SERVICES, kind])
        self.children.append(child)
        child.expect("ready")
        return child

    def run_driver(self, *args, timeout=20, cwd=None, env=None):
        environment = dict(os.environ, DRIVER_ID=self.identifier)
        environment.update(env or {})
        return subprocess.run([DRIVER] + list(args), capture_output=True, text=True,
                              timeout=timeout, cwd=cwd, env=environment)


class SingleInstanceTests(ShellTestCase):
    def test_second_launch_hands_over_its_command_line_and_exits_zero(self):
        first = self.driver()
        first.expect("ready")
        link = "pravela://panel/a/b?x=1#y"
        with tempfile.TemporaryDirectory() as folder:
            start = time.monotonic()
            second = self.run_driver(link, cwd=folder)
            elapsed = time.monotonic() - start
            self.assertEqual(second.returncode, 0, second.stderr)
            self.assertNotIn("ready", second.stdout)
            # The deep link is announced before the program hears of the launch.
            self.assertEqual(first.expect("deep-link"), "deep-link " + json.dumps([link]))
            _, argv, cwd = first.expect("second-launch").split(" ")
            self.assertEqual((json.loads(argv), cwd), ([DRIVER, link], folder))
        print("second launch handed over and ended in %.0f ms" % (elapsed * 1000),
              file=sys.stderr)

        # Without a deep link, or with more than one argument: a launch but no announcement.
        for args in ([], [link, "--more"]):
            self.assertEqual(self.run_driver(*args).returncode, 0)
            line = first.expect("second-launch")
            self.assertEqual(json.loads(line.split(" ")[1]), [DRIVER] + args)
            self.assertFalse([seen for seen in first.seen[-2:] if seen.startswith("deep-link")])

    def test_standard_activation_is_a_second_launch(self):
        first = self.driver()
        first.expect("ready")
        path = "/" + self.identifier.replace(".", "/")
        link = "pravela://panel/a?b=1"
        for interface in ("org.freedesktop.Application", "org.gtk.Application"):
            with self.subTest(interface=interface):
                call(self.identifier, path, interface, "Activate",
                     GLib.Variant("(a{sv})", ({},)))
                line = first.expect("second-launch")
                self.assertEqual(json.loads(line.split(" ")[1]), [DRIVER])
                if interface == "org.gtk.Application":
                    opened = GLib.Variant("(assa{sv})", ([link], "", {}))
                else:
                    opened = GLib.Variant("(asa{sv})", ([link], {}))
                call(self.identifier, path, interface, "Open", opened)
                self.assertEqual(first.expect("deep-link"), "deep-link " + json.dumps([link]))
                line = first.expect("second-launch")
                self.assertEqual(json.loads(line.split(" ")[1]), [DRIVER, link])
        self.assertFalse([e for e in first.errors if "g_application_" in e], first.errors)

    def test_launch_urls_follow_the_recognition_rule(self):
        cases = [
            (["pravela://panel/x"], ["pravela://panel/x"]),
            (["PRAVELA://panel/x"], ["pravela://panel/x"]),
            (["https://pravela.test/panel"], []),
            (["pravela://panel/x", "more"], []),
            (["not a url"], []),
            ([], []),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.identifier = "test.pravela.driver%d" % next(_ids)
                child = self.driver(*args)
                line = child.expect("launch-urls")
                self.assertEqual(json.loads(line[len("launch-urls "):]), expected)
                child.send("exit 0")
                self.assertEqual(child.wait(), 0)

    def test_unreachable_running_instance_is_left_after_ten_seconds(self):
        busy = self.driver(env={"DRIVER_SETUP_SLEEP_MS": "14000"})
        deadline = time.monotonic() + 10
        while not name_has_owner(self.identifier):
            self.assertLess(time.monotonic(), deadline, "the first process never registered")
            time.sleep(0.05)
        start = time.monotonic()
        second = self.driver()
        second.expect("ready", timeout=20)
        waited = time.monotonic() - start
        self.assertGreaterEqual(waited, 9.5)
        print("gave up on the busy instance after %.1f s" % waited, file=sys.stderr)
        busy.expect("ready", timeout=10)

    def test_missing_display_is_a_start_up_error(self):
        environment = dict(os.environ, DRIVER_ID=self.identifier)
        del environment["DISPLAY"]
        result = subprocess.run([DRIVER], capture_output=True, text=True, timeout=20,
                                env=environment)
        self.assertEqual(result.returncode, 2)
        self.assertIn("build-error cannot open display", result.stdout)


class NoBusTests(ShellTestCase):
    """Run with with-desktop.sh --no-bus."""

    def test_every_process_runs_alone(self):
        first = self.driver()
        first.expect("ready")
        second = self.driver("pravela://panel/b")
        self.assertEqual(second.expect("launch-urls"), 'launch-urls ["pravela://panel/b"]')
        second.expect("ready")
        # Without a bus there is nothing to show a notification or an icon with.
        second.send("notify a\tb")
        self.assertRegex(second.expect("notify-result"), r"^notify-result \d+ error .+")
        second.send("tray")
        self.assertRegex(second.expect("tray"), r"^tray error .+")
        for child in (first, second):
            child.send("exit 0")
            self.assertEqual(child.wait(), 0)
        self.assertFalse([line for line in first.seen if line.startswith("second-launch")])


class TrayTests(ShellTestCase):
    def item_name(self, watcher):
        line = watcher.expect("registered")
        return line.split(" ")[1]

    def test_item_registers_answers_clicks_and_lists_its_menu(self):
        child = self.driver(icon=True)
        child.expect("ready")
        child.send("tray")
        self.assertEqual(child.expect("tray"), "tray ok")
        # A watcher that appears later still gets the item.
        watcher = self.service("watcher")
        name = self.item_name(watcher)
        self.assertRegex(name, r"^org\.kde\.StatusNotifierItem-\d+-\d+$")

        path, iface = "/StatusNotifierItem", "org.kde.StatusNotifierItem"
        self.assertEqual(get_property(name, path, iface, "Id"), "pravela")
        self.assertEqual(get_property(name, path, iface, "ItemIsMenu"), False)
        self.assertEqual(get_property(name, path, iface, "Menu"), "/MenuBar")
        self.assertEqual(get_property(name, path, iface, "ToolTip")[2], "Pravela")
        pixmaps = get_property(name, path, iface, "IconPixmap")
        self.assertEqual([(w, h, len(data)) for w, h, data in pixmaps],
                         [(32, 32, 32 * 32 * 4), (256, 256, 256 * 256 * 4)])

        call(name, path, iface, "Activate", GLib.Variant("(ii)", (10, 20)))
        self.assertEqual(child.expect("icon"), "icon click left released 10 20")
        call(name, path, iface, "SecondaryActivate", GLib.Variant("(ii)", (3, 4)))
        self.assertEqual(child.expect("icon"), "icon click middle released 3 4")

        menu = "com.canonical.dbusmenu"
        _, layout = call(name, "/MenuBar", menu, "GetLayout",
                         GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        items = [(entry[0], entry[1].get("label"), entry[1].get("enabled", True))
                 for entry in layout[2]]
        self.assertEqual([label for _, label, _ in items],
                         ["Abrir a Pravela", "Notify__from__the UI thread", "Sair"])
        self.assertTrue(all(enabled for _, _, enabled in items))
        ids = {label: item_id for item_id, label, _ in items}
        call(name, "/MenuBar", menu, "Event",
             GLib.Variant("(isvu)", (ids["Abrir a Pravela"], "clicked", GLib.Variant("i", 0), 0)))
        self.assertEqual(child.expect("menu"), "menu open")

        # Quitting from the menu ends the program with 0 and takes the icon away.
        call(name, "/MenuBar", menu, "Event",
             GLib.Variant("(isvu)", (ids["Sair"], "clicked", GLib.Variant("i", 0), 0)))
        self.assertEqual(child.expect("menu"), "menu quit")
        self.assertEqual(child.wait(), 0)
        self.assertFalse(name_has_owner(name))

    def test_item_registers_with_a_watcher_already_there(self):
        watcher = self.service("watcher")
        child = self.driver()
        child.expect("ready")
        child.send("tray")
        self.assertEqual(child.expect("tray"), "tray ok")
        name = self.item_name(watcher)
        # No application icon: an item without a picture.
        self.assertEqual(get_property(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                      "IconPixmap"), [])
        child.send("tray")
        self.assertRegex(child.expect("tray"), r"^tray error .+")


class NotificationTests(ShellTestCase):
    def test_notification_reaches_the_server_with_its_texts(self):
        server = self.service("notifications")
        child = self.driver()
        child.expect("ready")
        title, body = "Olá, \"mundo\" <b>&</b>", "Corpo com acentuação: ção — 🙂"
        child.send("notify %s\t%s" % (title, body))
        self.assertRegex(child.expect("notify-result"), r"^notify-result \d+ ok$")
        seen = json.loads(server.expect("notify")[len("notify "):])
        self.assertEqual((seen["summary"], seen["body"]), (title, body))
        self.assertEqual(seen["hints"], {"desktop-entry": self.identifier})
        self.assertEqual(seen["app"], "Driver")

    def test_markup_servers_get_the_body_escaped_and_a_new_owner_is_asked_again(self):
        server = self.service("markup")
        watcher = self.service("watcher")
        child = self.driver()
        child.expect("ready")
        title = "R&D <b>já</b>"
        body = 'R&D: 3 < 5, veja <a href="file:///etc/passwd">o recibo</a>'
        escaped = 'R&amp;D: 3 &lt; 5, veja &lt;a href="file:///etc/passwd"&gt;o recibo&lt;/a&gt;'

        def shown(server):
            seen = json.loads(server.expect("notify")[len("notify "):])
            return seen["summary"], seen["body"]

        # From a worker (the page's notifications): the summary is plain text already.
        child.send("notify %s\t%s" % (title, body))
        self.assertRegex(child.expect("notify-result"), r"^notify-result \d+ ok$")
        self.assertEqual(shown(server), (title, escaped))
        # From the UI thread (the download notice): the same, without waiting.
        click_notify_in_tray_menu(child, watcher)
        self.assertRegex(child.expect("notify-ui"), r"^notify-ui ok \d+$")
        self.assertEqual(shown(server), ("from the UI thread", "body &lt;&amp;&gt;"))
        self.assertEqual(server.seen.count("capabilities"), 1, "asked once per server")

        # Another server takes the name: it is asked again, and it reads plain text.
        server.stop()
        plain = self.service("notifications")
        time.sleep(0.5)  # the name's change of hands reaches the driver's main loop
        child.send("notify %s\t%s" % (title, body))
        self.assertRegex(child.expect("notify-result"), r"^notify-result \d+ ok$")
        self.assertEqual(shown(plain), (title, body))
        self.assertIn("capabilities", plain.seen)

    def test_missing_server_is_an_error_at_once(self):
        child = self.driver()
        child.expect("ready")
        child.send("notify a\tb")
        line = child.expect("notify-result")
        elapsed = int(line.split(" ")[1])
        self.assertRegex(line, r"^notify-result \d+ error .*ServiceUnknown")
        self.assertLess(elapsed, 1900)  # the bus's answer, not the time limit
        print("missing notification server reported in %d ms" % elapsed, file=sys.stderr)

    def test_silent_server_times_out_and_never_holds_the_ui_thread(self):
        self.service("silent")
        watcher = self.service("watcher")
        child = self.driver()
        child.expect("ready")
        # From the UI thread: only sent, the answer is success at once.
        name = click_notify_in_tray_menu(child, watcher)
        line = child.expect("notify-ui")
        self.assertRegex(line, r"^notify-ui ok \d+$")
        self.assertLess(int(line.split(" ")[-1]), 1000)  # the server would hold it 2 s
        # From a worker: the time limit, then the error text.
        child.send("notify a\tb")
        call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
             GLib.Variant("(ii)", (1, 1)))
        # The UI thread answers while the worker waits.
        self.assertEqual(child.expect("icon", timeout=1.8), "icon click left released 1 1")
        line = child.expect("notify-result", timeout=10)
        elapsed = int(line.split(" ")[1])
        self.assertRegex(line, r"^notify-result \d+ error .+")
        self.assertGreaterEqual(elapsed, 1900)
        self.assertLess(elapsed, 5000)


class OpenerTests(ShellTestCase):
    def test_default_handler_gets_the_address_and_errors_come_back(self):
        root = os.environ["WITH_DESKTOP_DIR"]
        record = os.path.join(root, "opened.txt")
        script = os.path.join(root, "record.sh")
        with open(script, "w") as out:
            out.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> %s\n" % record)
        os.chmod(script, 0o755)
        applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "recorder.desktop"), "w") as out:
            out.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n"
                      "MimeType=x-scheme-handler/pravela-test;\n" % script)
        with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as out:
            out.write("[Default Applications]\nx-scheme-handler/pravela-test=recorder.desktop\n")

        child = self.driver()
        child.expect("ready")
        address = "pravela-test://thing/x?y=1"
        child.send("open " + address)
        self.assertEqual(child.expect("open-result"), "open-result ok")
        deadline = time.monotonic() + 10
        while not (os.path.exists(record) and read_text(record)):
            self.assertLess(time.monotonic(), deadline, "the handler never ran")
            time.sleep(0.05)
        self.assertEqual(read_text(record), address + "\n")

        child.send("open nobody-handles-this://x")
        self.assertRegex(child.expect("open-result"),
                         r'^open-result error no application is set to open '
                         r'"nobody-handles-this:" addresses')
        child.send("open not an address")
        self.assertRegex(child.expect("open-result"), r"^open-result error .+")


def placement_path(identifier):
    return os.path.join(os.environ["XDG_CONFIG_HOME"], identifier, ".window-state.json")


def geometry(child):
    parts = child.expect("geometry").split(" ")
    if parts[1] == "error":
        raise AssertionError(" ".join(parts))
    return [int(v) for v in parts[1:5]] + [parts[5]]


class LifecycleTests(ShellTestCase):
    def test_exit_code_comes_back_from_run(self):
        child = self.driver()
        child.expect("ready")
        child.send("exit 7")
        self.assertEqual(child.wait(), 7)

    def test_failing_setup_ends_the_process_with_its_message(self):
        self.service("watcher")
        start = time.monotonic()
        result = self.run_driver(env={"DRIVER_SETUP_FAIL": "boom"})
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("Failed to setup app: boom\n", result.stderr)
        self.assertLess(time.monotonic() - start, 10)
        # The window and the tray icon built before the failure went with the process.
        self.assertIn("window ok\ntray ok\n", result.stdout)
        names = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "ListNames", None, "(as)")[0]
        self.assertFalse([name for name in names if "StatusNotifierItem" in name])
        self.assertFalse(os.path.exists(placement_path(self.identifier)))

    def test_termination_signal_takes_the_normal_exit_path(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=number):
                self.identifier = "test.pravela.driver%d" % next(_ids)
                child = self.driver()
                child.expect("ready")
                child.send("window main")
                self.assertEqual(child.expect("window"), "window ok")
                child.proc.send_signal(number)
                self.assertEqual(child.wait(), 128 + number)
                with open(placement_path(self.identifier)) as placement:
                    self.assertIn("main", json.load(placement))


class PlacementTests(ShellTestCase):
    MEMBERS = ["width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible",
               "decorated", "fullscreen"]

    def start_main(self):
        child = self.driver()
        child.expect("ready")
        child.send("window main")
        self.assertEqual(child.expect("window"), "window ok")
        return child

    def settle(self, child, expected_size=None, expected_position=None):
        # The window manager answers a move or resize with a configure event a little later, and
        # the position and the size can arrive in separate ones.
        for _ in range(50):
            child.send("geometry main")
            values = geometry(child)
            if ((expected_size is None or values[2:4] == list(expected_size)) and
                    (expected_position is None or values[0:2] == list(expected_position))):
                return values
            time.sleep(0.1)
        return values

    def write(self, entries):
        path = placement_path(self.identifier)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            out.write(entries if isinstance(entries, str) else json.dumps(entries))

    def entry(self, **values):
        entry = dict(width=700, height=500, x=300, y=250, prev_x=0, prev_y=0, maximized=False,
                     visible=True, decorated=True, fullscreen=False)
        entry.update(values)
        return entry

    def stop(self, child):
        child.send("exit 0")
        self.assertEqual(child.wait(), 0)

    def test_placement_is_written_at_exit_in_the_file_format(self):
        child = self.start_main()
        child.send("move main 200 150")
        child.expect("move")
        time.sleep(0.5)
        self.settle(child, (640, 480), (200, 150))
        self.stop(child)
        with open(placement_path(self.identifier)) as placement:
            text = placement.read()
        document = json.loads(text, object_pairs_hook=lambda pairs: pairs)
        self.assertEqual([label for label, _ in document], ["main"])
        main = dict(document[0][1])
        self.assertEqual([name for name, _ in document[0][1]], self.MEMBERS)
        self.assertEqual((main["width"], main["height"]), (640, 480))
        self.assertEqual((main["x"], main["y"]), (200, 150))
        self.assertFalse(main["maximized"])
        self.assertIn('\n  "main": {\n', text)  # indented

    def test_remembered_placement_is_restored(self):
        self.write({"main": self.entry(), "other": self.entry(x=1, y=2)})
        child = self.start_main()
        x, y, width, height, state = self.settle(child, (700, 500), (300, 250))
        self.assertEqual((x, y, width, height, state), (300, 250, 700, 500, "normal"))
        self.stop(child)
        with open(placement_path(self.identifier)) as placement:
            kept = json.load(placement)
        self.assertEqual(kept["other"], self.entry(x=1, y=2))  # not this run's window: kept

    def test_position_off_every_monitor_is_not_applied(self):
        self.write({"main": self.entry(x=5000, y=4000)})
        child = self.start_main()
        x, y, width, height, _ = self.settle(child, (700, 500))
        self.assertEqual((width, height), (700, 500))
        self.assertLess(x, 1920)
        self.assertLess(y, 1080)

    def test_maximized_entry_maximizes(self):
        self.write({"main": self.entry(maximized=True, x=0, y=0, width=1920, height=1000,
                                       prev_x=100, prev_y=120)})
        child = self.start_main()
        for _ in range(50):
            child.send("geometry main")
            if geometry(child)[4] == "maximized":
                break
            time.sleep(0.1)
        else:
            self.fail("the window was not maximized")

    def test_missing_zero_and_corrupt_files_give_the_built_size(self):
        cases = {
            "all zero": json.dumps({"main": self.entry(width=0, height=0, x=0, y=0)}),
            "corrupt": "{\"main\": {\"width\": 700,",
            "wrong types": json.dumps({"main": self.entry(width="700")}),
            "not an object": "[1, 2]",
            "binary": "\x00\xff\xfe",
        }
        for name, text in cases.items():
            with self.subTest(name):
                self.identifier = "test.pravela.driver%d" % next(_ids)
                self.write(text)
                child = self.start_main()
                self.assertEqual(self.settle(child, (640, 480))[2:4], [640, 480])
                self.stop(child)
                with open(placement_path(self.identifier)) as placement:
                    self.assertEqual(list(json.load(placement)), ["main"])  # rewritten whole


if __name__ == "__main__":
    if not DRIVER:
        sys.exit("PRAVELA_APP_DRIVER is not set")
    unittest.main(verbosity=2)
