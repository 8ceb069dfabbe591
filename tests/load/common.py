"""What the load scenarios measure from outside: the program's processes, their resident memory
and open files, and the figures each scenario prints."""

import os
import time

from harness.procs import table

# The kernel's 15-character name of WebKit's web process (the sandbox's bwrap is its parent).
WEB_PROCESS = "WebKitWebProces"

# A page call that does nothing visible: clearing the badge answers null.
CLEAR_BADGE = "window.__pravelaHost.invoke('set_badge', {count: 0})"


def descendants(pid):
    """The PIDs below `pid`, at any depth."""
    children = {}
    for child, (parent, _group) in table().items():
        children.setdefault(parent, []).append(child)
    found, stack = [], list(children.get(pid, []))
    while stack:
        child = stack.pop()
        found.append(child)
        stack.extend(children.get(child, []))
    return found


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8", errors="replace") as f:
            return f.read().strip()
    except OSError:
        return ""


def web_processes(pid):
    return sorted(p for p in descendants(pid) if comm(p) == WEB_PROCESS)


def rss_kib(pid):
    """Resident memory of one process (VmRSS), in KiB; 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def open_fds(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def memory(pid):
    """{"ui": KiB, "web": KiB of every web process together, "web_processes": n}."""
    web = web_processes(pid)
    return {"ui": rss_kib(pid), "web": sum(rss_kib(p) for p in web), "web_processes": len(web)}


def settle(seconds):
    """Gives the program and its web processes time to free what a load left behind."""
    time.sleep(seconds)


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def figure(name, text):
    """One line of the figures the load command prints at the end of each scenario."""
    print(f"\n  LOAD {name}: {text}", flush=True)
