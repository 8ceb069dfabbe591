"""The hermetic world the program runs in, once inside the namespaces (namespace.py):

- loopback only (127.0.0.1 and 127.0.0.2); a hosts file naming every test host; a CA made for
  this run, trusted only here (bind-mounted over the system bundle);
- the display and the private session bus given by tests/tools/with-desktop.sh (Xvfb, openbox),
  or the user's display with a bus of our own (the demo);
- the desktop services (notifications, tray host) and the sample sites.

Every process it starts is ended by stop(); stop() then reports any process still alive.
"""

import os
import re
import subprocess
import sys
import time
import uuid

from harness import certs, hosts, namespace
from harness.desktop import Desktop
from harness.home import Home
from harness.procs import Processes, survivors, table, wait_until
from harness.program import Program
from harness.sites import Sites, wait_ready
from harness.x11 import Screen

HARNESS_DIR = os.path.dirname(os.path.abspath(__file__))
E2E_DIR = os.path.dirname(HARNESS_DIR)
REPO_DIR = os.path.dirname(os.path.dirname(E2E_DIR))
FIXTURES_DIR = os.path.join(REPO_DIR, "tests", "fixtures")
PYTHON = "/usr/bin/python3"


class World:
    def __init__(self, run_dir, panel_host="pravela.test", identifier="test.pravela.desktop",
                 program=None, install_from=None):
        self.run_dir = run_dir
        self.install_from = install_from
        self._installed = None
        self.panel_host = panel_host
        self.identifier = identifier
        self.program_path = program
        self.log_dir = os.path.join(run_dir, "logs")
        self.procs = Processes(self.log_dir)
        self.display = os.environ.get("DISPLAY", "")
        self.xauthority = os.environ.get("XAUTHORITY", "")
        self.bus_address = os.environ.get("DBUS_SESSION_BUS_ADDRESS", "")
        self.homes = 0
        self.screen = None
        self.desktop = None
        self.sites = Sites()
        self.site_names = list(hosts.site_map(panel_host))

    # -- life ------------------------------------------------------------------------------
    def start(self, own_bus=False, services=True):
        """`services` False: a world without a session bus (with-desktop.sh --no-bus), so no
        desktop services either; `self.desktop` is then None."""
        os.makedirs(self.log_dir, exist_ok=True)
        if not self.display:
            raise RuntimeError("the world has no display (DISPLAY is empty)")
        namespace.setup_loopback()
        self._network_files()
        if own_bus:
            self.bus_address = self._start_bus()
        if services and not self.bus_address:
            raise RuntimeError("the world has no session bus")
        env = self._service_env()
        if services:
            self.procs.start("desktop-services", [PYTHON, "-m", "harness.desktop_services",
                                                  "--bus", self.bus_address], env, cwd=E2E_DIR)
            self.desktop = Desktop(self.bus_address)
        cert = self.certs
        self.procs.start("sites", [PYTHON, "-m", "harness.sites_server",
                                   "--fixtures", FIXTURES_DIR, "--panel-host", self.panel_host,
                                   "--cert", cert["cert"], "--key", cert["key"]],
                         env, cwd=E2E_DIR)
        try:
            if services:
                wait_until(self.desktop.ready, 15, what="the desktop services")
            wait_ready(self.sites, 15)
        except TimeoutError as error:
            logs = "\n".join(group.log() for group in self.procs.groups)
            raise RuntimeError(f"{error}\n{logs}") from None
        self.screen = Screen(self.display)
        return self

    def stop(self):
        """Ends everything this world started; returns the processes that survived it."""
        if self.screen is not None:
            try:
                self.screen.close()
            except Exception:  # a display that went away first
                pass
            self.screen = None
        self.procs.end_all()
        # Our ancestors and what they started beside us (with-desktop.sh's display, window
        # manager and bus) end after us; everything else should be gone by now.
        ancestors = set(_ancestors())
        siblings = {pid for pid, (ppid, _) in table().items() if ppid in ancestors}
        keep = {1, os.getpid(), *ancestors, *siblings}
        try:
            wait_until(lambda: not survivors(keep), 5)
        except TimeoutError:
            pass
        return survivors(keep)

    # -- pieces ----------------------------------------------------------------------------
    def _network_files(self):
        folder = os.path.join(self.run_dir, "net")
        run_id = uuid.uuid4().hex[:8]
        self.certs = certs.make(folder, self.site_names, run_id)
        hosts_path = os.path.join(folder, "hosts")
        with open(hosts_path, "w", encoding="utf-8") as f:
            f.write(hosts.hosts_file(self.site_names))
        bundle = certs.bundle(self.certs["ca"], os.path.join(folder, "ca-certificates.crt"))
        resolv = os.path.join(folder, "resolv.conf")
        with open(resolv, "w", encoding="utf-8") as f:
            f.write("# no name servers inside the test world\n")
        namespace.bind_file(hosts_path, "/etc/hosts")
        namespace.bind_file(bundle, certs.SYSTEM_BUNDLE)
        if os.path.exists("/etc/resolv.conf"):
            namespace.bind_file(resolv, "/etc/resolv.conf")

    def _start_bus(self):
        folder = os.path.join(self.run_dir, "bus")
        os.makedirs(folder, exist_ok=True)
        config = os.path.join(folder, "bus.conf")
        # No <servicedir>: nothing is started on demand behind the test's back.
        with open(config, "w", encoding="utf-8") as f:
            f.write(f"""<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={folder}/socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
        read, write = os.pipe()
        self.procs.start("dbus-daemon", ["dbus-daemon", "--config-file", config, "--nofork",
                                         f"--print-address={write}"], self._service_env(),
                         pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as f:
            address = f.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        return address

    def _service_env(self):
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": self.run_dir, "LANG": "C.UTF-8",
               "PYTHONPATH": E2E_DIR, "PYTHONDONTWRITEBYTECODE": "1", "DISPLAY": self.display,
               "DBUS_SESSION_BUS_ADDRESS": self.bus_address, "NO_AT_BRIDGE": "1",
               "GSETTINGS_BACKEND": "memory", "GIO_USE_VFS": "local"}
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        return env

    # -- for tests -------------------------------------------------------------------------
    def new_home(self, name="user"):
        """A fresh HOME and XDG folders for one test."""
        self.homes += 1
        safe = re.sub(r"[^A-Za-z0-9_.-]+", "-", name)[-60:]
        return Home(os.path.join(self.run_dir, "homes", f"{self.homes:02d}-{safe}"),
                    self.identifier).create()

    def program(self, home, args=(), name="program", env=None):
        """The sample build of the program, not started yet."""
        if not self.program_path:
            raise AssertionError("no program given to the world")
        return Program(self, self.program_path, home, args, name, env)

    def installed_tree(self):
        """The prefix of `cmake --install` from the build given with --install-from, made once
        per run: what a user gets from installing the program."""
        if self._installed is None:
            if not self.install_from:
                raise AssertionError("this scenario needs run.py --install-from BUILD")
            prefix = os.path.join(self.run_dir, "installed")
            done = subprocess.run(["cmake", "--install", self.install_from, "--prefix", prefix],
                                  capture_output=True, text=True)
            if done.returncode != 0:
                raise AssertionError(f"cmake --install failed:\n{done.stdout}{done.stderr}")
            self._installed = prefix
        return self._installed

    def run_tool(self, home, argv, timeout=30):
        """A short-lived helper run as the test user (e.g. to exercise the world itself)."""
        return subprocess.run(argv, env=home.env(self), cwd=home.home, capture_output=True,
                              text=True, timeout=timeout)

    def screenshot(self, name):
        path = os.path.join(self.run_dir, f"{name}.png")
        return self.screen.screenshot(path)


def _ancestors():
    found = []
    pid = os.getppid()
    while pid > 1:
        found.append(pid)
        try:
            with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            break
    return found


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)
