"""Processes of the test world: each in its own process group, all ended at the end.

The whole world runs inside a PID namespace (see namespace.py), so the kernel ends whatever is
left when the world's init exits. The harness still ends every group it started and then looks
for survivors itself: a process that outlives its group is a fault worth reporting (a program
that leaves helpers behind), not something to be swept up silently.
"""

import os
import signal
import subprocess
import time


class Group:
    """A started process and the process group it leads."""

    def __init__(self, name, popen, log_path):
        self.name = name
        self.popen = popen
        self.log_path = log_path

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout):
        """Exit status, or None when it is still running after `timeout` seconds."""
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def signal(self, signum):
        try:
            os.killpg(self.popen.pid, signum)
        except ProcessLookupError:
            pass

    def end(self, grace=3.0):
        """SIGTERM to the group, SIGKILL after `grace` seconds; returns the leader's status."""
        if self.running():
            self.signal(signal.SIGTERM)
            if self.wait(grace) is None:
                self.signal(signal.SIGKILL)
                self.popen.wait()
        # Members of the group may outlive the leader: end them as well.
        if group_members(self.popen.pid):
            self.signal(signal.SIGTERM)
            deadline = time.monotonic() + grace
            while group_members(self.popen.pid) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.signal(signal.SIGKILL)
        return self.popen.returncode

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""


class Processes:
    """Starts processes in their own groups and ends them in reverse order."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.groups = []

    def start(self, name, argv, env, cwd=None, stdin=subprocess.DEVNULL, pass_fds=()):
        log_path = os.path.join(self.log_dir, f"{name}.log")
        # Append: a name started twice (a second launch) keeps both outputs.
        log = open(log_path, "ab")
        try:
            popen = subprocess.Popen(argv, env=env, cwd=cwd, stdin=stdin, stdout=log,
                                     stderr=subprocess.STDOUT, start_new_session=True,
                                     pass_fds=pass_fds)
        finally:
            log.close()
        group = Group(name, popen, log_path)
        self.groups.append(group)
        return group

    def end_all(self):
        for group in reversed(self.groups):
            group.end()
        self.groups.clear()


def group_members(pgid):
    """PIDs of live (non-zombie) processes in process group `pgid`."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        stat = _stat(int(entry))
        if stat and stat["pgrp"] == pgid and stat["state"] != "Z":
            members.append(int(entry))
    return members


def survivors(keep):
    """Live processes other than the PIDs in `keep` (and their threads' zombies), with cmdlines."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        if pid in keep:
            continue
        stat = _stat(pid)
        if stat is None or stat["state"] == "Z":
            continue
        found.append((pid, cmdline(pid)))
    return found


def table():
    """{pid: (ppid, pgrp)} of every live process."""
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = _stat(int(entry))
            if stat and stat["state"] != "Z":
                found[int(entry)] = (stat["ppid"], stat["pgrp"])
    return found


def cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return ""


def _stat(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return None
    # The command name is in parentheses and may itself hold spaces or parentheses.
    rest = text[text.rindex(")") + 2:].split()
    return {"state": rest[0], "ppid": int(rest[1]), "pgrp": int(rest[2])}


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    """Polls `predicate` until it returns a true value, which is returned; raises on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)
