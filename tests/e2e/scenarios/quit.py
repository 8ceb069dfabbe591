"""Ending the program: "Sair" in the tray menu exits with status 0, takes the tray icon and every
process with it, and leaves the main window's placement for the next start."""

import json

from harness.scenario import Scenario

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
        # Log-off and shutdown send SIGTERM: the placement is written as on any exit. (The exit
        # status of a system-ended run is not the program's to choose.)
        program, window = self.start_and_show()
        window.move_resize(50, 60, 1000, 650)
        self.wait_for(lambda: window.size() == (1000, 650), 10, "the resize")
        program.terminate()
        main = self.placement()
        self.assertEqual((main["width"], main["height"]), (1000, 650))
