"""Faults of the placement file and its folder: a file that is missing, empty, truncated, not
JSON, enormous, a named pipe, a link to /dev/zero or unreadable starts the program at the
default place, promptly, and is left as it is until a valid one replaces it at exit; a folder
that is read-only or full costs the place, with a message, and nothing else; a program killed at
any moment of its exit never leaves a torn file."""

import json
import os
import random
import stat
import subprocess
import time

from harness.scenario import Scenario
from scenarios.quit import PLACEMENT_KEYS, placement_text

# A remembered window that differs from the default one in every respect.
REMEMBERED = placement_text(width=1234, height=777, x=150, y=90, prev_x=150, prev_y=90)


def fill_enormous(path):
    # A valid file padded with blanks, which JSON allows: read whole it would still place the
    # window, so only refusing to read it leaves the default.
    with open(path, "w", encoding="utf-8") as f:
        f.write(REMEMBERED)
        block = " " * (1 << 20)
        for _ in range(16):
            f.write(block)


def write_text(text):
    def make(path):
        with open(path, "wb") as f:
            f.write(text)
    return make


def unreadable(path):
    write_text(REMEMBERED.encode())(path)
    os.chmod(path, 0)


# name, how the file is made (None: no file), and whether the program runs without the
# capabilities that let root read any file.
BAD_FILES = (
    ("missing", None, False),
    ("empty", write_text(b""), False),
    ("truncated", write_text(REMEMBERED.encode()[:len(REMEMBERED) // 2]), False),
    ("not JSON", write_text(b"\x00\xff n\xc3\xa3o \xc3\xa9 JSON {{{ ]"), False),
    ("enormous", fill_enormous, False),
    ("named pipe", os.mkfifo, False),
    ("link to /dev/zero", lambda path: os.symlink("/dev/zero", path), False),
    ("unreadable", unreadable, True),
)


def fingerprint(path):
    """What the file is now: its type, link target, size and first bytes."""
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return None
    kind = stat.S_IFMT(info.st_mode)
    found = {"type": kind, "mode": stat.S_IMODE(info.st_mode), "size": info.st_size}
    if stat.S_ISLNK(info.st_mode):
        found["target"] = os.readlink(path)
    elif stat.S_ISREG(info.st_mode):
        with open(path, "rb") as f:  # the test runs as root: reads even a mode-0 file
            found["head"] = f.read(4096)
    return found


def read_placement(text):
    """The main window's entry of a valid placement file, or None when the text is not one."""
    try:
        document = json.loads(text)
    except ValueError:
        return None
    main = document.get("main") if isinstance(document, dict) else None
    if not isinstance(main, dict) or list(main) != PLACEMENT_KEYS:
        return None
    return main


class BadFile(Scenario):
    def start_without_reading_rights(self):
        """The program as root without the capabilities that override file permissions."""
        program = self.world.program(self.home, (), "unreadable-placement")
        real = program.path
        program.path = "/usr/bin/setpriv"
        program.args = ["--bounding-set=-dac_override,-dac_read_search",
                        "--inh-caps=-dac_override,-dac_read_search", "--", real]
        self.programs.append(program)
        program.start()
        return program, program.main_window(timeout=self.START_TIMEOUT)

    def test_a_bad_file_starts_at_the_default_place_and_is_replaced_only_by_a_valid_one(self):
        path = self.home.placement_path
        os.makedirs(os.path.dirname(path), exist_ok=True)
        default = None
        for name, make, drop_rights in BAD_FILES:
            with self.subTest(file=name):
                for earlier in self.programs:  # a failed round leaves nothing running
                    earlier.stop()
                if os.path.lexists(path):
                    os.unlink(path)
                if make is not None:
                    make(path)
                before = fingerprint(path)
                started = time.monotonic()
                if drop_rights:
                    program, window = self.start_without_reading_rights()
                else:
                    program, window = self.start_and_show()
                self.panel_doc().wait_event("load")
                elapsed = time.monotonic() - started
                place = (window.outer_position(), window.size())
                if default is None:
                    default = (place, elapsed)
                    self.assertNotEqual(window.size(), (1234, 777))
                else:
                    self.assertEqual(place, default[0], "the default place and size")
                    self.assertLess(elapsed, default[1] + 10, "as prompt as with no file")
                self.assertEqual(fingerprint(path), before, "the file untouched while running")

                self.desktop.wait_tray_item("pravela").click("Sair")
                self.assert_ended_cleanly(program, 0)
                self.assertTrue(stat.S_ISREG(os.lstat(path).st_mode), "a regular file at exit")
                main = read_placement(self.home.placement())
                self.assertIsNotNone(main, f"a valid placement at exit:\n{self.home.placement()}")
                self.assertEqual((main["width"], main["height"]), default[0][1])
                self.assertTrue(stat.S_ISCHR(os.stat("/dev/zero").st_mode))
                self.wait_for(lambda: not self.desktop.tray_items(), 10, "the tray icon to go")


class UnwritableFolder(Scenario):
    def mount(self, folder, *arguments):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["mount", *arguments, folder], check=True)
        self.addCleanup(subprocess.run, ["umount", "--lazy", folder], check=True)

    def own_folder_read_only(self):
        folder = os.path.dirname(self.home.placement_path)
        self.home.write_placement(REMEMBERED)
        self.mount(folder, "--bind", folder)
        subprocess.run(["mount", "-o", "remount,bind,ro", folder], check=True)

    def config_read_only(self):
        # The whole configuration folder, where the program's folder does not exist yet.
        self.mount(self.home.config, "--bind", self.home.config)
        subprocess.run(["mount", "-o", "remount,bind,ro", self.home.config], check=True)

    def own_folder_full(self):
        # Two pages: last run's file takes one, a filler the other.
        folder = os.path.dirname(self.home.placement_path)
        self.mount(folder, "-t", "tmpfs", "-o", "size=8k,mode=0700", "cheio")
        self.home.write_placement(REMEMBERED)
        with open(os.path.join(folder, "ocupa"), "wb") as f:
            f.write(b"x" * 4096)

    def test_a_folder_that_cannot_be_written_costs_the_place_with_a_message(self):
        cases = (
            ("own folder read-only", self.own_folder_read_only, REMEMBERED,
             "Read-only file system"),
            ("configuration read-only", self.config_read_only, None, "Read-only file system"),
            ("own folder full", self.own_folder_full, REMEMBERED, "No space left on device"),
        )
        for name, prepare, existing, reason in cases:
            with self.subTest(name):
                for earlier in self.programs:  # a failed round leaves nothing running
                    earlier.stop()
                self.home = self.world.new_home(name)
                prepare()
                program, window = self.start_and_show()
                if existing is not None:
                    self.wait_for(lambda: window.size() == (1234, 777), 10,
                                  "the remembered size, read from the folder")
                window.move_resize(260, 170, 1010, 640)
                self.wait_for(lambda: window.size() == (1010, 640), 10, "the resize")
                self.desktop.wait_tray_item("pravela").click("Sair")
                self.assert_ended_cleanly(program, 0)
                self.assertIn("Failed to save the window placement: ", program.output())
                self.assertIn(reason, program.output())
                self.assertEqual(self.home.placement(), existing, "the old file as it was")
                folder = os.path.dirname(self.home.placement_path)
                strays = [f for f in (os.listdir(folder) if os.path.isdir(folder) else [])
                          if f not in (".window-state.json", "ocupa")]
                self.assertEqual(strays, [], "no temporary file left")
                self.wait_for(lambda: not self.desktop.tray_items(), 10, "the tray icon to go")


class KilledWhileWriting(Scenario):
    ROUNDS = 12

    def test_a_program_killed_during_its_exit_never_leaves_a_torn_file(self):
        # The file is written as the program winds down: SIGTERM, then SIGKILL at a random
        # moment of the wind-down, round after round, each round starting from the last file.
        seed = int(os.environ.get("PRAVELA_E2E_SEED", time.time()))
        rng = random.Random(seed)
        folder = os.path.dirname(self.home.placement_path)
        wind_down = None
        outcomes = {"old": 0, "new": 0}
        for round_number in range(self.ROUNDS):
            old = self.home.placement()
            program, window = self.start_and_show()
            # What a write cut short by the last kill left is cleared away by the next start.
            self.assertEqual([f for f in os.listdir(folder) if f != ".window-state.json"]
                             if os.path.isdir(folder) else [], [], "temporary files")
            width, height = 1000 + 10 * round_number, 650 + 5 * round_number
            window.move_resize(100 + round_number, 80 + round_number, width, height)
            doc = self.panel_doc()
            self.wait_for(lambda: doc.eval("[innerWidth, innerHeight]") == [width, height], 10,
                          "the program to take in the resize")
            started = time.monotonic()
            os.kill(program.pid, 15)
            if wind_down is None:
                # The first round measures how long a whole wind-down takes.
                program.wait_exit(15)
                wind_down = time.monotonic() - started
            else:
                # Spread evenly over the orders of magnitude: the write is over within the first
                # few milliseconds of the wind-down.
                time.sleep(wind_down * 10 ** rng.uniform(-3, 0))
                program.group.signal(9)
                program.wait_exit(15)
            self.assertEqual(program.leftovers(), [], "processes the program left running")
            text = self.home.placement()
            main = read_placement(text) if text is not None else None
            with self.subTest(round=round_number):
                if text == old:
                    outcomes["old"] += 1
                else:
                    self.assertIsNotNone(main, f"a torn or invalid file:\n{text!r}")
                    self.assertEqual((main["width"], main["height"]), (width, height))
                    outcomes["new"] += 1
        print(f"\n  kill rounds: {outcomes}, wind-down {wind_down:.3f} s, seed {seed}")
