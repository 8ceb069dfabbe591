"""What a person who keeps the program open all day presses without thinking: reload, history,
zoom (remembered across restarts), find, print and full screen, each left to the page when the
page keeps the key for itself; the context menu, whose "Abrir link" obeys the routing; and the
spelling suggestions of the engine's spell checker."""

import json
import os
import time

from harness.hosts import FOREIGN_HOST
from harness.scenario import Scenario
from scenarios.quit import placement_text

PAGE = "/panel/everyday"
# The spell checker loads its dictionaries when a page first focuses a field: a moment.
SPELLING_START_SECONDS = 2


class Everyday(Scenario):
    def setUp(self):
        super().setUp()
        self.panel_host = self.world.panel_host

    # -- helpers ---------------------------------------------------------------------------
    def start_on_page(self):
        """The program on screen with the everyday page loaded and the keyboard in the page."""
        program, window = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        panel.navigate(f"https://{self.panel_host}{PAGE}")
        page = self.panel_doc(path=PAGE)
        page.wait_event("load")
        self.focus_page(window, page)
        return program, window, page

    def focus_page(self, window, page):
        """A click on the page's text, then a key the page reports: the page has the keyboard."""
        self.wait_for(window.active, 10, "the main window to have the focus")
        self.click_element(window, page, "#second")
        mark = self.sites.mark()
        self.screen.press("Shift_L")
        page.wait_event("key", since=mark, timeout=10)

    def keep_in_page(self, page, *keys):
        page.eval(f"window.keptKeys = {json.dumps(list(keys))}")

    def new_document(self, since, path=PAGE):
        """The document of `path` that loaded after `since` (a reload, a history move)."""
        self.sites.wait_event("load", since=since, path=path, frame="top", timeout=15)
        return self.panel_doc(path=path)

    def inner_width(self, page):
        return page.eval("innerWidth")

    def assert_no_load_for(self, since, seconds=2):
        time.sleep(seconds)
        self.assertEqual(self.sites.events(since, "load", frame="top"), [])

    # -- reload ----------------------------------------------------------------------------
    def test_reload_keys_and_a_key_the_page_keeps(self):
        program, window, page = self.start_on_page()
        # keys, and whether the reload skips the cache (a request the cache must not answer)
        for keys, bypass in ((("F5",), False), (("Control_L", "r"), False),
                             (("Control_L", "Shift_L", "r"), True), (("Shift_L", "F5"), True)):
            with self.subTest(keys=keys):
                mark = self.sites.mark()
                self.screen.press(*keys)
                page = self.new_document(mark)
                request = self.sites.requests(mark, path=PAGE)[-1]
                no_cache = "no-cache" in (request.get("cache-control", "") +
                                          request.get("pragma", ""))
                self.assertEqual(no_cache, bypass, request)
                self.focus_page(window, page)
        # The page keeps F5 and Ctrl+R: it sees them, and nothing reloads.
        self.keep_in_page(page, "F5", "Control+r")
        for keys, name in ((("F5",), "F5"), (("Control_L", "r"), "Control+r")):
            mark = self.sites.mark()
            self.screen.press(*keys)
            page.wait_event("kept", since=mark, timeout=10, data=name)
            self.assert_no_load_for(mark)
        self.assertTrue(page.live())

    # -- history ---------------------------------------------------------------------------
    def test_alt_arrows_and_mouse_side_buttons_move_through_history(self):
        program, window, page = self.start_on_page()
        mark = self.sites.mark()
        self.click_element(window, page, "#next")
        self.new_document(mark, "/panel/everyday-next")
        x, y = window.position()
        width, height = window.size()
        middle = (x + width // 2, y + height // 2)
        # A click gives the page the keyboard; then each way back and forward.
        self.screen.click(*middle)
        moves = (("Alt+Left", lambda: self.screen.press("Alt_L", "Left"), PAGE),
                 ("Alt+Right", lambda: self.screen.press("Alt_L", "Right"), "/panel/everyday-next"),
                 ("back button", lambda: self.screen.click(*middle, button=8), PAGE),
                 ("forward button", lambda: self.screen.click(*middle, button=9),
                  "/panel/everyday-next"))
        for name, move, path in moves:
            with self.subTest(move=name):
                mark = self.sites.mark()
                move()
                self.sites.wait_event("pageshow", since=mark, path=path, frame="top", timeout=15)

    # -- zoom ------------------------------------------------------------------------------
    def zoom_file(self):
        return os.path.join(self.home.config, self.world.identifier, ".window-zoom.json")

    def zoom_levels(self):
        """The zoom file's levels, or None while it is missing or not JSON."""
        try:
            with open(self.zoom_file(), encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def test_zoom_keys_and_wheel_step_like_browsers_and_are_remembered(self):
        program, window, page = self.start_on_page()
        width = self.inner_width(page)

        def zoomed_to(level):
            expected = round(width / level)
            self.wait_for(lambda: abs(self.inner_width(page) - expected) <= 1, 10,
                          f"the page at {level:.0%} ({expected} px wide)")

        for keys, level in ((("Control_L", "plus"), 1.1), (("Control_L", "plus"), 1.25),
                            (("Control_L", "minus"), 1.1), (("Control_L", "0"), 1.0),
                            (("Control_L", "minus"), 0.9), (("Control_L", "equal"), 1.0)):
            with self.subTest(keys=keys):
                self.screen.press(*keys)
                zoomed_to(level)
        x, y = window.position()
        self.screen.click(x + 200, y + 300, button=4, modifiers=("Control_L",))  # wheel up
        zoomed_to(1.1)

        item = self.desktop.wait_tray_item("pravela")
        item.click("Sair")
        self.assert_ended_cleanly(program, 0)
        self.assertEqual(self.zoom_levels(), {"main": 1.1})
        self.assertIn('"fullscreen": false', self.home.placement(),
                      "the placement file is as before")

        program, window = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        self.wait_for(lambda: abs(self.inner_width(panel) - round(width / 1.1)) <= 1, 10,
                      "the panel at 110 % after a restart")

    def test_a_zoom_file_that_does_not_read_is_refused_and_kept_aside(self):
        # Each row: what stands at the file's place, and how to tell it is kept as it was. An
        # older ".invalid" from an earlier refusal is kept too.
        def plant_text(path):
            with open(path, "w", encoding="utf-8") as f:
                f.write('{"main": "huge", ')
            return lambda aside: open(aside, encoding="utf-8").read() == '{"main": "huge", '

        def plant_link(path):
            target = os.path.join(self.home.home, "zoom-elsewhere.json")
            with open(target, "w", encoding="utf-8") as f:
                f.write('{"main": 2.0}\n')
            os.symlink(target, path)
            return lambda aside: os.readlink(aside) == target

        def plant_folder(path):
            os.mkdir(path)
            with open(os.path.join(path, "kept"), "w", encoding="utf-8") as f:
                f.write("x")
            return lambda aside: os.path.isfile(os.path.join(aside, "kept"))

        for name, plant in (("text", plant_text), ("link", plant_link), ("folder", plant_folder)):
            with self.subTest(name):
                for earlier in self.programs:
                    earlier.stop()
                path = self.zoom_file()
                os.makedirs(os.path.dirname(path), exist_ok=True)
                for old in os.listdir(os.path.dirname(path)):
                    if old.startswith(".window-zoom.json"):
                        full = os.path.join(os.path.dirname(path), old)
                        if os.path.isdir(full) and not os.path.islink(full):
                            os.rename(full, full + "-done")
                        else:
                            os.remove(full)
                with open(path + ".invalid", "w", encoding="utf-8") as f:
                    f.write("an earlier refusal")
                kept = plant(path)
                program, window, page = self.start_on_page()
                self.assertEqual(self.inner_width(page), window.size()[0])
                self.screen.press("Control_L", "minus")
                self.wait_for(lambda: self.zoom_levels() == {"main": 0.9}, 10,
                              "the zoom file written anew")
                asides = [os.path.join(os.path.dirname(path), n)
                          for n in os.listdir(os.path.dirname(path))
                          if n.startswith(".window-zoom.json.invalid")]
                self.assertTrue(any(kept(a) for a in asides if a != path + ".invalid"),
                                f"what stood there is kept aside: {asides}")
                with open(path + ".invalid", encoding="utf-8") as f:
                    self.assertEqual(f.read(), "an earlier refusal")
                program.terminate()
                self.assertIn(".window-zoom.json", program.output())

    # -- find ------------------------------------------------------------------------------
    def test_find_bar_next_previous_and_escape(self):
        program, window, page = self.start_on_page()
        self.screen.press("Control_L", "f")
        time.sleep(0.5)
        for letter in "girassol":
            self.screen.press(letter)
        self.wait_for(lambda: page.eval("selectionAt()") == {"text": "girassol", "id": "first"},
                      10, "the first match selected")
        self.world.screenshot("find-bar")
        for keys, where in ((("Return",), "second"), (("Return",), "first"),
                            (("Shift_L", "Return"), "second"), (("F3",), "first")):
            with self.subTest(keys=keys):
                self.screen.press(*keys)
                self.wait_for(lambda: (page.eval("selectionAt()") or {}).get("id") == where, 10,
                              f"the match in #{where}")
        # Escape closes the bar and gives the page the keyboard back.
        self.screen.press("Escape")
        mark = self.sites.mark()
        self.screen.press("x")
        page.wait_event("key", since=mark, timeout=10, data="x")

    # -- print -----------------------------------------------------------------------------
    def test_ctrl_p_opens_the_print_dialog_unless_the_page_keeps_it(self):
        program, window, page = self.start_on_page()
        before = len(self.screen.toplevels(program.pid))
        self.keep_in_page(page, "Control+p")
        mark = self.sites.mark()
        self.screen.press("Control_L", "p")
        page.wait_event("kept", since=mark, timeout=10, data="Control+p")
        time.sleep(2)
        self.assertEqual(len(self.screen.toplevels(program.pid)), before, "no dialog")
        self.keep_in_page(page)
        self.screen.press("Control_L", "p")
        dialog = self.wait_for(lambda: [w for w in self.screen.toplevels(program.pid)
                                        if w.mapped() and w.role() != "main"], 20,
                               "the print dialog")[0]
        self.screen.press("Escape")
        self.wait_for(lambda: not dialog.mapped(), 10, "the print dialog to close")

    # -- full screen -----------------------------------------------------------------------
    def test_escape_and_f11_after_a_remembered_full_screen(self):
        self.home.write_placement(placement_text(width=900, height=600, x=40, y=40,
                                                 prev_x=40, prev_y=40, fullscreen=True))
        program, window, page = self.start_on_page()
        full = lambda: "FULLSCREEN" in window.net_state()  # noqa: E731
        self.assertTrue(full(), window.net_state())
        self.screen.press("Escape")
        self.wait_for(lambda: not full(), 10, "Escape to leave full screen")
        self.screen.press("F11")
        self.wait_for(full, 10, "F11 to enter full screen")
        self.screen.press("F11")
        self.wait_for(lambda: not full(), 10, "F11 to leave full screen")
        # A page that keeps Escape for itself keeps the window full screen.
        self.screen.press("F11")
        self.wait_for(full, 10, "F11 to enter full screen")
        self.keep_in_page(page, "Escape")
        mark = self.sites.mark()
        self.screen.press("Escape")
        page.wait_event("kept", since=mark, timeout=10, data="Escape")
        time.sleep(1)
        self.assertTrue(full(), "the page kept Escape")

    # -- context menu ----------------------------------------------------------------------
    def menu_first_item(self, window, page, selector, picture=None):
        """Right-clicks `selector`, then takes the menu's first item with the keyboard."""
        self.click_element(window, page, selector, button=3)
        time.sleep(1)
        if picture:
            self.world.screenshot(picture)
        self.screen.press("Down")
        self.screen.press("Return")

    def test_open_link_from_the_menu_obeys_the_routing(self):
        program, window, page = self.start_on_page()
        self.menu_first_item(window, page, "#foreign", "menu-link")
        opened = self.wait_for(self.home.opened, 10, "the foreign link handed to the system")
        self.assertEqual(opened[0]["uris"], [f"https://{FOREIGN_HOST}/from-menu"])
        time.sleep(1)
        self.assertTrue(page.live(), "the panel stays")
        self.assertEqual(self.sites.requests(self.since, host=FOREIGN_HOST), [],
                         "the window never asked for the foreign page")
        # A panel link from the menu opens in the window, as a click would.
        mark = self.sites.mark()
        self.menu_first_item(window, page, "#next")
        self.new_document(mark, "/panel/everyday-next")
        self.assertEqual(len(self.home.opened()), 1)

    # -- spell checking --------------------------------------------------------------------
    def test_a_misspelt_word_gets_suggestions_in_the_menu(self):
        program, window, page = self.start_on_page()
        # The checker marks a word once the field has been edited: type at its end.
        page.eval("(() => { const f = document.getElementById('field'); f.focus();"
                  " f.setSelectionRange(f.value.length, f.value.length); })()")
        time.sleep(SPELLING_START_SECONDS)
        self.screen.press("space")
        time.sleep(1)
        box = page.rect("#field")
        x, y = window.position()
        # On the word, near the field's left edge.
        self.screen.click(x + box["x"] + 30, y + box["y"] + 20, button=3)
        time.sleep(2)
        self.world.screenshot("menu-spelling")
        self.screen.press("Down")
        self.screen.press("Return")
        self.wait_for(lambda: page.eval("document.getElementById('field').value.trim()") ==
                      "cachorro", 10, "the suggestion in the field")
