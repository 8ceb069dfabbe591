"""The road from a command line into the world, shared by run.py (tests) and demo.py:

    outer  -> namespaces (namespace.py) -> runner -> [with-desktop.sh: Xvfb, openbox, bus] -> inner

With a user display (the demo on a desktop) the runner skips with-desktop.sh: the program is
shown on that display (directly through its socket file, or through a relay, xrelay.py) and the
world starts a private bus of its own.
"""

import os
import sys

from harness import namespace, xrelay

REPO_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
WITH_DESKTOP = os.path.join(REPO_DIR, "tests", "tools", "with-desktop.sh")
HOST_DISPLAY = "PRAVELA_E2E_HOST_DISPLAY"
HOST_XAUTHORITY = "PRAVELA_E2E_HOST_XAUTHORITY"
RELAY_DIR = "PRAVELA_E2E_X11_RELAY"
ARTIFACTS = "PRAVELA_E2E_ARTIFACTS"


def outer(artifacts, host_display=None):
    """Before the namespaces: remember the artifacts folder and how to reach a user display."""
    os.environ[ARTIFACTS] = os.path.abspath(artifacts)
    if host_display is None:
        return
    os.environ[HOST_XAUTHORITY] = _xauthority()
    if xrelay.needs_relay(host_display):
        folder = os.path.join(os.environ[ARTIFACTS], "x11-relay")
        host_display = xrelay.start(host_display, folder)
        os.environ[RELAY_DIR] = folder
    os.environ[HOST_DISPLAY] = host_display


def enter(script, argv, desktop_options=()):
    """Enters the world; returns in the inner stage, with DISPLAY (and, under with-desktop.sh,
    DBUS_SESSION_BUS_ADDRESS) set. True when the world must start its own bus."""
    stage = namespace.enter(script, argv)
    host_display = os.environ.get(HOST_DISPLAY)
    if stage == "runner":
        os.environ[namespace.STAGE] = "inner"
        if host_display is None:
            # Our own X socket folder: the display started next is private and the user's
            # displays are out of sight.
            namespace.mount_tmpfs("/tmp/.X11-unix")
            os.environ["TMPDIR"] = os.environ[ARTIFACTS]
            command = [WITH_DESKTOP, *desktop_options, "--", sys.executable,
                       os.path.abspath(script), *argv]
            os.execv(command[0], command)
        if os.environ.get(RELAY_DIR):
            namespace.bind_file(os.environ[RELAY_DIR], xrelay.X11_DIR)
    if host_display is not None:
        os.environ["DISPLAY"] = host_display
        os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if os.environ.get(HOST_XAUTHORITY):
            os.environ["XAUTHORITY"] = os.environ[HOST_XAUTHORITY]
        return True
    return False


def _xauthority():
    candidates = [os.environ.get("XAUTHORITY")]
    for home in (os.environ.get("HOME"), _home_of(os.environ.get("SUDO_USER"))):
        if home:
            candidates.append(os.path.join(home, ".Xauthority"))
    for path in candidates:
        if path and os.path.isfile(path):
            return os.path.abspath(path)
    return ""


def _home_of(user):
    if not user:
        return None
    import pwd
    try:
        return pwd.getpwnam(user).pw_dir
    except KeyError:
        return None
