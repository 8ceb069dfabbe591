"""The programs the benchmark starts, each as a fresh process with a home kept for the run."""

import os
import shutil
import subprocess


def minibrowser():
    """WebKitGTK's MiniBrowser, in the library folder of the engine the program is built against
    (its place differs from one architecture to the next), or None."""
    try:
        libdir = subprocess.run(["pkg-config", "--variable=libdir", "webkit2gtk-4.1"],
                                capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None
    path = os.path.join(libdir, "webkit2gtk-4.1", "MiniBrowser")
    return path if libdir and os.access(path, os.X_OK) else None


class Contestant:
    """`argv(home)` is the command line; `prepare(home)` runs once, before the first start."""

    def __init__(self, key, label, argv, prepare=None, channel=None):
        self.key = key
        self.label = label
        self.argv = argv
        self.prepare = prepare
        # The page-side call of its page -> host round trip, or None when it has none.
        self.channel = channel
        self.home = None


def _trust_ca_in_nss(world, home):
    """Chromium trusts the world's CA only through the NSS database in its HOME."""
    database = os.path.join(home.home, ".pki", "nssdb")
    os.makedirs(database, exist_ok=True)
    for command in (["certutil", "-d", f"sql:{database}", "-N", "--empty-password"],
                    ["certutil", "-d", f"sql:{database}", "-A", "-t", "C,,",
                     "-n", "pravela-bench-ca", "-i", world.certs["ca"]]):
        subprocess.run(command, check=True, capture_output=True, env=home.env(world))


def build(world, program, floor, url, channel_call, raw_call, baseline=None):
    """Every contestant this machine can run, in the table's order."""
    found = [Contestant("program", "program", lambda home: [program], channel=channel_call)]
    if baseline:
        folder = os.path.basename(os.path.dirname(os.path.abspath(baseline)))
        found.append(Contestant("baseline", f"program ({folder})",
                                lambda home: [os.path.abspath(baseline)], channel=channel_call))
    if floor:
        found += [
            Contestant("floor", "floor (bare window)", lambda home: [floor, url]),
            Contestant("floor-sandbox", "floor, sandbox on",
                       lambda home: [floor, "--sandbox", "--channel", url], channel=raw_call),
            Contestant("floor-tuned", "floor, sandbox on, no acceleration",
                       lambda home: [floor, "--sandbox", "--no-acceleration", url]),
        ]
    engine_browser = minibrowser()
    if engine_browser:
        found.append(Contestant("minibrowser", "MiniBrowser",
                                lambda home: [engine_browser, url]))
    chromium = shutil.which("chromium")
    if chromium and shutil.which("certutil"):
        found.append(Contestant(
            "chromium", "Chromium --app",
            lambda home: [chromium, f"--app={url}",
                          f"--user-data-dir={os.path.join(home.home, 'chromium')}",
                          "--no-first-run", "--no-default-browser-check",
                          "--password-store=basic", "--window-size=1024,768",
                          # The world runs as root, where Chromium refuses its own sandbox.
                          *(["--no-sandbox"] if os.geteuid() == 0 else [])],
            prepare=lambda home: _trust_ca_in_nss(world, home)))
    epiphany = shutil.which("epiphany") or shutil.which("epiphany-browser")
    if epiphany:
        found.append(Contestant(
            "epiphany", "GNOME Web",
            lambda home: [epiphany, f"--profile={os.path.join(home.home, 'epiphany')}", url]))
    return found
