"""The program under test, started as a user of the world would start it."""

import os
import signal

from harness.procs import group_members, wait_until

MAIN_TITLE = "Pravela"


class Program:
    def __init__(self, world, path, home, args=(), name="program", env=None):
        self.world = world
        self.path = path
        self.home = home
        self.args = list(args)
        self.name = name
        self.env = dict(env or {})
        self.group = None

    def start(self):
        if not os.access(self.path, os.X_OK):
            raise AssertionError(f"the program is not built: {self.path}")
        self.group = self.world.procs.start(self.name, [self.path, *self.args],
                                            {**self.home.env(self.world), **self.env},
                                            cwd=self.home.home)
        return self

    @property
    def pid(self):
        return self.group.pid

    def running(self):
        return self.group.running()

    def wait_exit(self, timeout=20):
        """The exit status; fails the test when the program is still running after `timeout`."""
        status = self.group.wait(timeout)
        if status is None:
            raise AssertionError(f"{self.name} still running after {timeout} s\n{self.output()}")
        return status

    def output(self):
        return self.group.log() if self.group else ""

    def leftovers(self, timeout=5):
        """Processes of the program's group still alive `timeout` s after it ended (its web
        processes, helpers): should be none."""
        try:
            wait_until(lambda: not group_members(self.pid), timeout)
        except TimeoutError:
            pass
        return group_members(self.pid)

    def main_window(self, mapped=True, timeout=30):
        """The main window as the window manager sees it."""
        return self.world.screen.wait_window(pid=self.pid, title=MAIN_TITLE, mapped=mapped,
                                             timeout=timeout)

    def windows(self):
        return self.world.screen.toplevels(pid=self.pid)

    def terminate(self, timeout=15, signum=signal.SIGTERM):
        """SIGTERM (or `signum`: SIGHUP), the system's way to end a program (log-off); returns
        the exit status."""
        if self.running():
            os.kill(self.pid, signum)
        return self.wait_exit(timeout)

    def stop(self):
        if self.group is not None:
            self.group.end(grace=5)
