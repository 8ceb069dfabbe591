"""Ending the program: "Sair" in the tray menu exits with status 0, takes the tray icon and every
process with it, and leaves the main window's placement for the next start; a remembered place
on a monitor that is gone is not restored."""

import json
import os
import signal
import subprocess
import time

from harness.procs import cmdline, table
from harness.scenario import Scenario
from scenarios.faults_web import descendants, web_processes

PLACEMENT_KEYS = ["width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible",
                  "decorated", "fullscreen"]


class Quit(Scenario):
    def quit_through_the_tray(self, program):
        item = self.desktop.wait_tray_item("pravela")
        item.click("Sair")
        self.assert_ended_cleanly(program, 0)
        self.wait_for(lambda: not self.desktop.tray_items(), 10, "the tray icon to go")

    def placement(self):
        text = self.home.placement()
        self.assertIsNotNone(text, f"no placement file at {self.home.placement_path}")
        entries = json.loads(text, object_pairs_hook=list)
        self.assertEqual([key for key, _ in entries], ["main"], "only the main window is kept")
        main = entries[0][1]
        self.assertEqual([key for key, _ in main], PLACEMENT_KEYS)
        self.assertIn("\n", text, "indented JSON")
        return dict(main)

    def test_sair_exits_0_and_the_next_start_opens_where_the_window_was(self):
        program, window = self.start_and_show()
        window.move_resize(210, 130, 1100, 700)
        self.wait_for(lambda: (window.outer_position(), window.size()) == ((210, 130), (1100, 700)),
                      10, "the move")
        self.quit_through_the_tray(program)
        main = self.placement()
        self.assertEqual((main["width"], main["height"]), (1100, 700))
        self.assertEqual((main["maximized"], main["decorated"], main["fullscreen"]),
                         (False, True, False))

        _again, window = self.start_and_show()
        self.wait_for(lambda: (window.outer_position(), window.size()) == ((210, 130), (1100, 700)),
                      10, "the window at its remembered place and size")

    def test_sair_while_hidden_remembers_the_place_before_hiding(self):
        program, window = self.start_and_show()
        window.move_resize(320, 240, 1280, 800)
        self.wait_for(lambda: window.outer_position() == (320, 240), 10, "the move")
        window.close()
        self.wait_for(lambda: not window.mapped(), 10, "the window to hide")
        self.quit_through_the_tray(program)
        main = self.placement()
        self.assertNotEqual((main["x"], main["y"]), (0, 0), "a hidden window's place is kept")

        _again, window = self.start_and_show()
        self.wait_for(lambda: window.outer_position() == (320, 240), 10,
                      "the window where it was before it was hidden")
        self.assert_size(window, 1280, 800)

    def test_sair_while_maximized_starts_maximized(self):
        program, window = self.start_and_show()
        window.set_maximized(True)
        self.wait_for(window.maximized, 10, "maximized")
        self.quit_through_the_tray(program)
        self.assertTrue(self.placement()["maximized"])
        _again, window = self.start_and_show()
        self.wait_for(window.maximized, 10, "maximized again at the next start")

    def test_system_exit_request_takes_the_normal_path(self):
        # Shutdown sends SIGTERM, log-off SIGHUP: the placement is written as on any exit. (The
        # exit status of a system-ended run is not the program's to choose.)
        for signum, (width, height) in ((signal.SIGTERM, (1000, 650)),
                                        (signal.SIGHUP, (1040, 610))):
            with self.subTest(signal=signum.name):
                program, window = self.start_and_show()
                window.move_resize(50, 60, width, height)
                self.wait_for(lambda: window.size() == (width, height), 10, "the resize")
                # The X server has the new size before the program has read its configure
                # event; the page sees the size only after the program did.
                doc = self.panel_doc()
                self.wait_for(lambda: doc.eval("[innerWidth, innerHeight]") == [width, height],
                              10, "the program to take in the resize")
                program.terminate(signum=signum)
                self.assertEqual(program.leftovers(), [], "processes the program left running")
                main = self.placement()
                self.assertEqual((main["width"], main["height"]), (width, height))

    def test_a_place_on_a_monitor_that_is_gone_is_not_restored(self):
        # A window put back off every monitor could never be reached again. Only the place is
        # dropped: the size and the maximized state still come back. A rectangle with a corner
        # on the screen keeps its place, so the rule is the corners, not a blanket reset.
        screen_width, screen_height = self.screen.size()
        gone = (screen_width + 3000, screen_height + 3000)
        cases = (
            ("gone", gone, False, None),
            ("gone, maximized", gone, True, None),
            ("corner on screen", (screen_width - 1100, screen_height - 800), False,
             (screen_width - 1100, screen_height - 800)),
        )
        for name, (x, y), maximized, expected_place in cases:
            with self.subTest(name):
                self.home.write_placement(placement_text(
                    width=1000, height=700, x=x, y=y, prev_x=x, prev_y=y, maximized=maximized))
                program, window = self.start_and_show()
                if maximized:
                    self.wait_for(window.maximized, 10, "maximized")
                else:
                    self.wait_for(lambda: window.size() == (1000, 700), 10, "the remembered size")
                    if expected_place is not None:
                        self.wait_for(lambda: window.outer_position() == expected_place, 10,
                                      "the remembered place")
                left, top, width, height = window.outer_rect()
                self.assertTrue(0 <= left and 0 <= top and left + width <= screen_width
                                and top + height <= screen_height,
                                f"the window lies on the {screen_width}x{screen_height} screen: "
                                f"{window.outer_rect()}")
                program.terminate()
                self.assertEqual(program.leftovers(), [], "processes the program left running")


ENGINE = ("WebKitNetworkProcess", "WebKitWebProcess", "bwrap", "xdg-dbus-proxy")
SLOW_DOWNLOAD = "/_e2e/download/slow?name=lento.bin&size=1048576&seconds=30"
# Writes local storage, IndexedDB and a cookie without pause: the network process has data to
# flush when the program goes.
BUSY_STORAGE = """(() => {
    const big = 'x'.repeat(100000);
    setInterval(() => {
        for (let i = 0; i < 10; i++) localStorage.setItem('k' + i, big + Date.now());
    }, 5);
    const open = indexedDB.open('busy', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('s');
    open.onsuccess = () => setInterval(() => {
        const tx = open.result.transaction('s', 'readwrite');
        for (let i = 0; i < 20; i++) tx.objectStore('s').put(big + i, 'k' + i);
    }, 5);
    document.cookie = 'busy=' + 'y'.repeat(3000) + '; max-age=99999';
})()"""


class NothingLeftBehind(Scenario):
    """Every way out of a running program takes its engine processes with it: the network
    process, the web processes, their sandboxes and the bus proxy."""

    def engine(self, program):
        return [pid for pid in descendants(program.pid)
                if os.path.basename(cmdline(pid).split(" ")[0]) in ENGINE]

    def sair(self, _program):
        self.desktop.wait_tray_item("pravela").click("Sair")

    def quit_action(self, _program):
        # The desktop entry's "Sair" action, as a desktop runs it.
        object_path = "/" + self.home.identifier.replace(".", "/").replace("-", "_")
        subprocess.run(["gdbus", "call", "--session", "--dest", self.home.identifier,
                        "--object-path", object_path, "--method",
                        "pravela.shell.SecondLaunch.Quit"], env=self.home.env(self.world),
                       check=True, capture_output=True, timeout=10)

    def loading(self, _program, _window):
        pass  # straight after the window shows, the panel is still on its way

    def downloading(self, _program, _window):
        doc = self.panel_doc()
        doc.wait_event("load")
        since = self.sites.mark()
        doc.eval(f"""(() => {{ const a = document.createElement('a'); a.href = '{SLOW_DOWNLOAD}';
            document.body.append(a); a.click(); }})()""")
        self.wait_for(lambda: self.sites.requests(since, harness=True,
                                                  path="/_e2e/download/slow"),
                      15, "the download under way")

    def writing_storage(self, _program, _window):
        doc = self.panel_doc()
        doc.wait_event("load")
        doc.eval(BUSY_STORAGE)
        time.sleep(1)

    def crashed_and_back(self, program, _window):
        doc = self.panel_doc()
        doc.wait_event("load")
        killed = web_processes(program)
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        self.wait_for(lambda: set(web_processes(program)) - set(killed), 30,
                      "a new web process")

    def hidden(self, _program, window):
        self.panel_doc().wait_event("load")
        window.close()
        self.wait_for(lambda: not window.mapped(), 10, "the window to hide")

    def test_every_way_out_ends_the_engine_processes_with_the_program(self):
        cases = (
            ("Sair while the panel loads", self.loading, self.sair),
            ("Sair during a download", self.downloading, self.sair),
            ("Sair while the page writes its storage", self.writing_storage, self.sair),
            ("Sair after a crashed web process came back", self.crashed_and_back, self.sair),
            ("the Quit action while hidden in the tray", self.hidden, self.quit_action),
            ("the Quit action during a download", self.downloading, self.quit_action),
        )
        for name, prepare, leave in cases:
            with self.subTest(name):
                for earlier in self.programs:  # a failed round leaves nothing running
                    earlier.stop()
                self.home = self.world.new_home(name)
                program, window = self.start_and_show()
                prepare(program, window)
                engine = self.engine(program)
                self.assertTrue(engine, "the engine's processes are running")
                leave(program)
                self.assert_ended_cleanly(program, 0)
                # Also those that would have left the program's process group.
                self.assertEqual([pid for pid in engine if table().get(pid)], [],
                                 "engine processes outlived the program")


def placement_text(**members):
    entry = {"width": 0, "height": 0, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
             "maximized": False, "visible": True, "decorated": True, "fullscreen": False}
    entry.update(members)
    return json.dumps({"main": {key: entry[key] for key in PLACEMENT_KEYS}}, indent=2) + "\n"
