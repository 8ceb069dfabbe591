"""What the smoke tests of the GTK shell's application side share: the driver program and the
stand-in services as child processes, the session bus, and waiting by polling.

Each *_test.py here runs inside tests/tools/with-desktop.sh (a private display, window manager
and session bus); PRAVELA_APP_DRIVER names the driver program. Arguments are unittest names,
e.g. TrayTests.
"""

import itertools
import os
import queue
import subprocess
import sys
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


def poll(predicate, what, timeout=10.0, interval=0.05):
    """Waits until predicate() is true; fails with what was awaited when the time is up."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() >= deadline:
            raise AssertionError("timed out waiting until " + what)
        time.sleep(interval)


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
        self.fresh_identifier()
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

    def fresh_identifier(self):
        """A new application identifier, for a case that starts a program of its own."""
        self.identifier = "test.pravela.driver%d" % next(_ids)

    def run_driver(self, *args, timeout=20, cwd=None, env=None):
        environment = dict(os.environ, DRIVER_ID=self.identifier)
        environment.update(env or {})
        return subprocess.run([DRIVER] + list(args), capture_output=True, text=True,
                              timeout=timeout, cwd=cwd, env=environment)


def placement_path(identifier):
    return os.path.join(os.environ["XDG_CONFIG_HOME"], identifier, ".window-state.json")


def geometry(child):
    parts = child.expect("geometry").split(" ")
    if parts[1] == "error":
        raise AssertionError(" ".join(parts))
    return [int(v) for v in parts[1:5]] + [parts[5]]


def main():
    if not DRIVER:
        sys.exit("PRAVELA_APP_DRIVER is not set")
    unittest.main(module="__main__", verbosity=2)
