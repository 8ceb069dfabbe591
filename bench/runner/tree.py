"""A contestant's whole process tree, detached helpers included, and what it costs.

The benchmark process makes itself a child subreaper, so a helper that double-forks away from
the contestant (a crash handler, a zygote) is re-parented to us instead of to the world's init:
the tree is the contestant's descendants plus the orphans we adopted and theirs.
"""

import ctypes
import os
import signal
import time

from harness.procs import _stat, table

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def _children_map():
    children = {}
    for pid, (ppid, _pgrp) in table().items():
        children.setdefault(ppid, []).append(pid)
    return children


def adopted(known):
    """Our live children that we did not start ourselves (`known`: the PIDs we started)."""
    me = os.getpid()
    return [pid for pid in _children_map().get(me, []) if pid not in known]


def reap_adopted(known):
    """Collects the exit status of adopted orphans that ended, so no zombie stays behind."""
    me = os.getpid()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in known:
            continue
        stat = _stat(int(entry))
        if stat and stat["ppid"] == me and stat["state"] == "Z":
            try:
                os.waitpid(int(entry), os.WNOHANG)
            except ChildProcessError:
                pass


def members(root, known, belongs=None):
    """The contestant started as `root`, its descendants and the adopted orphans with theirs;
    with contestants running side by side, only the orphans for which `belongs(pid)` holds."""
    children = _children_map()
    orphans = [pid for pid in adopted(known) if belongs is None or belongs(pid)]
    found, stack = [], [root, *orphans]
    while stack:
        pid = stack.pop()
        if pid in found:
            continue
        found.append(pid)
        stack.extend(children.get(pid, []))
    return [pid for pid in found if os.path.exists(f"/proc/{pid}")]


def home_of(pid):
    """The HOME a process was started with (helpers inherit it), or None."""
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            for item in f.read().split(b"\0"):
                if item.startswith(b"HOME="):
                    return item[5:].decode(errors="replace")
    except OSError:
        pass
    return None


def name_of(pid):
    """The executable's name (not the 15-character kernel name), with Chromium's process type."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            argv = f.read().decode(errors="replace").split("\0")
    except OSError:
        argv = []
    # Some programs (Chromium) write their whole title into argv[0].
    words = " ".join(argv).split()
    if not words:
        try:
            with open(f"/proc/{pid}/comm", encoding="utf-8", errors="replace") as f:
                return f.read().strip()
        except OSError:
            return "?"
    kind = next((w.split("=", 1)[1] for w in words[1:] if w.startswith("--type=")), None)
    name = os.path.basename(words[0])
    return f"{name} {kind}" if kind else name


def memory(pids):
    """{pid: {"name", "pss", "uss", "rss"}} in KiB, from smaps_rollup."""
    found = {}
    for pid in pids:
        values = {}
        try:
            with open(f"/proc/{pid}/smaps_rollup", encoding="utf-8") as f:
                for line in f:
                    parts = line.split()
                    if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                        values[parts[0][:-1]] = int(parts[1])
        except OSError:
            continue
        found[pid] = {"name": name_of(pid), "pss": values.get("Pss", 0),
                      "uss": values.get("Private_Clean", 0) + values.get("Private_Dirty", 0),
                      "rss": values.get("Rss", 0)}
    return found


def switches(pids):
    """{(pid, tid): voluntary + involuntary context switches} of every thread of `pids`."""
    found = {}
    for pid in pids:
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/status", encoding="utf-8") as f:
                    text = f.read()
            except OSError:
                continue
            count = 0
            for line in text.splitlines():
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    count += int(line.split()[1])
            found[(pid, int(tid))] = count
    return found


def end(pids, grace=5.0):
    """SIGTERM, then SIGKILL after `grace` seconds, to every PID still alive."""
    for signum in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids:
            try:
                os.kill(pid, signum)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            if not any(_alive(pid) for pid in pids):
                return
            time.sleep(0.05)


def _alive(pid):
    stat = _stat(pid)
    return stat is not None and stat["state"] != "Z"
