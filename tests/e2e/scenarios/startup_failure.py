"""A start that cannot succeed ends with a non-zero status and the fatal message on the error
output, and leaves no window and no process behind.

NoBus runs in a world without a session bus (`--desktop-option=--no-bus`), NoDisplay in the
ordinary world with the program's DISPLAY taken away.
"""

import os
import subprocess

from harness.procs import Group
from harness.scenario import Scenario


class StartupFailure(Scenario):
    def start_apart(self, env, name):
        """The program with its error output kept in a file of its own (the harness's log mixes
        both streams); returns the Program and a reader of its error output."""
        program = self.world.program(self.home, (), name)
        out_path = os.path.join(self.world.log_dir, f"{name}.log")
        err_path = os.path.join(self.world.log_dir, f"{name}.stderr.log")
        with open(out_path, "ab") as out, open(err_path, "ab") as err:
            popen = subprocess.Popen([program.path], env=env, cwd=self.home.home,
                                     stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                     start_new_session=True)
        program.group = Group(name, popen, out_path)
        self.world.procs.groups.append(program.group)
        self.programs.append(program)

        def stderr():
            with open(err_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        return program, stderr

    def assert_fails_with(self, program, stderr, message):
        status = program.wait_exit(30)
        self.assertNotEqual(status, 0, f"exit status\n{stderr()}")
        self.assertIn(message, stderr(), "the fatal message on the error output")
        self.assertEqual(program.leftovers(), [], "processes the program left running")


class NoBus(StartupFailure):
    def setUp(self):
        super().setUp()
        if self.desktop is not None:
            self.fail("this scenario needs a world without a session bus "
                      "(run.py --desktop-option=--no-bus)")

    def test_without_a_session_bus_the_setup_fails_and_nothing_is_left(self):
        # The tray needs the bus: the setup fails and the program ends, its window with it.
        program, stderr = self.start_apart(self.home.env(self.world), "no-bus")
        self.assert_fails_with(program, stderr, "Failed to setup app: ")
        self.wait_for(lambda: not self.screen.toplevels(), 5, "no window left on screen")


class NoDisplay(StartupFailure):
    def test_without_a_display_the_start_fails_with_its_message(self):
        world_display = self.world.display
        missing = ":" + str(int(world_display.lstrip(":").split(".")[0]) + 37)
        for name, display in (("unset", None), ("missing", missing)):
            with self.subTest(display=name):
                env = self.home.env(self.world)
                env.pop("DISPLAY")
                env.pop("XAUTHORITY", None)
                if display is not None:
                    env["DISPLAY"] = display
                program, stderr = self.start_apart(env, f"no-display-{name}")
                self.assert_fails_with(program, stderr, "o app da Pravela não conseguiu iniciar")
