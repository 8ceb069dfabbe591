"""Entering the private world: mount, network and PID namespaces with only loopback.

    outer process  --exec-->  unshare ... python3 <script>   (PRAVELA_E2E_WORLD=init)
    init (PID 1 of the new PID namespace): forks the runner, reaps orphans, passes signals on,
                                           exits with the runner's status; the kernel then ends
                                           every process still in the namespace
    runner: sets up loopback, hosts, CA bundle, and runs the world

As root the namespaces are made directly; as another user a user namespace maps that user to
root inside, so the demo also runs without sudo where the kernel allows unprivileged user
namespaces (Debian 12 does).
"""

import os
import signal
import subprocess
import sys

STAGE = "PRAVELA_E2E_WORLD"


def enter(script, argv):
    """Re-executes `script` with `argv` inside the namespaces; returns the stage once inside."""
    stage = os.environ.get(STAGE)
    if stage is None:
        command = ["unshare", "--mount", "--net", "--pid", "--fork", "--mount-proc",
                   "--kill-child", "--propagation", "private"]
        if os.geteuid() != 0:
            command.append("--map-root-user")
        command += [sys.executable, os.path.abspath(script), *argv]
        os.environ[STAGE] = "init"
        sys.stdout.flush()
        sys.stderr.flush()
        try:
            os.execvp(command[0], command)
        except OSError as error:
            sys.exit(f"cannot enter the test world: {command[0]}: {error}")
    if stage == "init":
        if os.getpid() != 1:
            sys.exit("the test world's init is not PID 1: unshare --pid did not take effect")
        _run_init()
    # Inside: "runner" right after init forked us, or a later stage the caller set.
    return os.environ[STAGE]


def _run_init():
    child = os.fork()
    if child == 0:
        os.environ[STAGE] = "runner"
        return

    def forward(signum, _frame):
        try:
            os.kill(child, signum)
        except ProcessLookupError:
            pass

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, forward)
    status = 1
    while True:
        try:
            pid, wait_status = os.wait()
        except ChildProcessError:
            break
        except InterruptedError:
            continue
        if pid == child:
            status = os.waitstatus_to_exitcode(wait_status)
            if status < 0:
                status = 128 - status
            break
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(status)


def setup_loopback():
    """Loopback up with a second address: WebKit fails to resolve the test names without it."""
    _run(["ip", "link", "set", "lo", "up"])
    _run(["ip", "addr", "add", "127.0.0.2/8", "dev", "lo"])


def bind_file(source, target):
    _run(["mount", "--bind", source, target])


def mount_tmpfs(target, mode="1777"):
    _run(["mount", "-t", "tmpfs", "-o", f"mode={mode}", "tmpfs", target])


def _run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed: {result.stderr.strip()}")
