"""Launches an action of a desktop entry the way a desktop's launcher does (GIO), waits for
what it started to end, and prints their exit statuses as a JSON list on the last line of its
output (which the launched commands share).

    launch_action.py ENTRY_FILE ACTION
"""

import ctypes
import json
import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio  # noqa: E402

PR_SET_CHILD_SUBREAPER = 36


def main():
    path, action = sys.argv[1], sys.argv[2]
    # GIO detaches what it spawns; as a subreaper this process still gets to wait for it.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    info = Gio.DesktopAppInfo.new_from_filename(path)
    if info is None or action not in info.list_actions():
        print(f"no action {action} in {path}", file=sys.stderr)
        return 2
    info.launch_action(action, None)
    statuses = []
    while True:
        try:
            _pid, status = os.waitpid(-1, 0)
        except ChildProcessError:
            break
        statuses.append(os.waitstatus_to_exitcode(status))
    print(json.dumps(statuses))
    return 0


if __name__ == "__main__":
    sys.exit(main())
