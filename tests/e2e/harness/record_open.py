"""The default handler of every recorded scheme in the test world: it writes down what it was
asked to open and ends. Started by GIO through the desktop entries home.py installs.

    record_open.py LOG HANDLER [URI...]
"""

import fcntl
import json
import os
import sys
import time


def main():
    log, handler, uris = sys.argv[1], sys.argv[2], sys.argv[3:]
    record = {"handler": handler, "uris": uris, "time": time.time(), "pid": os.getpid(),
              "cwd": os.getcwd()}
    with open(log, "a", encoding="utf-8") as f:
        fcntl.flock(f, fcntl.LOCK_EX)
        f.write(json.dumps(record) + "\n")


if __name__ == "__main__":
    main()
