"""A fresh user for one test: HOME and the XDG folders, default handlers that record what they
are asked to open, and the environment a program of that user starts with."""

import atexit
import json
import os
import shutil
import sys
import tempfile

RECORDED_SCHEMES = ("http", "https", "mailto", "tel", "sms", "whatsapp")
RECORDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "record_open.py")


class Home:
    def __init__(self, root, identifier):
        self.root = root
        self.identifier = identifier
        self.home = os.path.join(root, "home")
        self.config = os.path.join(self.home, ".config")
        self.data = os.path.join(self.home, ".local", "share")
        self.cache = os.path.join(self.home, ".cache")
        self.state = os.path.join(self.home, ".local", "state")
        # Sockets live in the runtime folder (WebKit's sandbox puts its bus proxy there), and a
        # socket path must fit in 108 bytes: the folder gets a short path of its own, and the
        # home keeps a link to it for the artifacts.
        self.runtime = None
        self.opened_log = os.path.join(root, "opened.jsonl")
        self.downloads = os.path.join(self.home, "Downloads")
        # Folders put in front of PATH, for programs installed somewhere of the test's own.
        self.bin_dirs = []

    def create(self):
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
        for folder in (self.home, self.config, self.data, self.cache, self.state):
            os.makedirs(folder)
        self.runtime = tempfile.mkdtemp(prefix="pravela-xdg-", dir="/tmp")
        atexit.register(shutil.rmtree, self.runtime, True)
        os.symlink(self.runtime, os.path.join(self.root, "runtime"))
        self._install_recorders()
        return self

    def _install_recorders(self):
        applications = os.path.join(self.data, "applications")
        os.makedirs(applications)
        defaults = ["[Default Applications]"]
        for scheme in RECORDED_SCHEMES:
            entry = f"pravela-e2e-open-{scheme}.desktop"
            with open(os.path.join(applications, entry), "w", encoding="utf-8") as f:
                f.write("[Desktop Entry]\nType=Application\n"
                        f"Name=Test handler for {scheme}\nNoDisplay=true\n"
                        f'Exec="{sys.executable}" "{RECORDER}" "{self.opened_log}" {scheme} %u\n'
                        f"MimeType=x-scheme-handler/{scheme};\n")
            defaults.append(f"x-scheme-handler/{scheme}={entry}")
        with open(os.path.join(self.config, "mimeapps.list"), "w", encoding="utf-8") as f:
            f.write("\n".join(defaults) + "\n")

    # -- what the test reads ---------------------------------------------------------------
    def opened(self):
        """What the default handlers were asked to open: [{handler, uris, time, ...}]."""
        try:
            with open(self.opened_log, encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    @property
    def placement_path(self):
        return os.path.join(self.config, self.identifier, ".window-state.json")

    def placement(self):
        """The remembered window placement as written by the program, or None."""
        try:
            with open(self.placement_path, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def write_placement(self, text):
        os.makedirs(os.path.dirname(self.placement_path), exist_ok=True)
        with open(self.placement_path, "w", encoding="utf-8") as f:
            f.write(text)

    def env(self, world):
        """A clean environment: nothing of the harness's own leaks into the program."""
        env = {
            "PATH": ":".join([*self.bin_dirs, "/usr/local/bin:/usr/bin:/bin"]),
            "HOME": self.home,
            "USER": "root",
            "LOGNAME": "root",
            "SHELL": "/bin/sh",
            "LANG": "C.UTF-8",
            "TZ": "UTC",
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": self.data,
            "XDG_CACHE_HOME": self.cache,
            "XDG_STATE_HOME": self.state,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "XDG_CONFIG_DIRS": "/etc/xdg",
            "DISPLAY": world.display,
            "DBUS_SESSION_BUS_ADDRESS": world.bus_address,
            # No accessibility bus, no dconf, no gvfs daemons: nothing the test did not start.
            "NO_AT_BRIDGE": "1",
            "GSETTINGS_BACKEND": "memory",
            "GIO_USE_VFS": "local",
        }
        if world.xauthority:
            env["XAUTHORITY"] = world.xauthority
        return env
