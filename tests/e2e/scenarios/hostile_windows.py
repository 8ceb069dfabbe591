"""What a page gets when it asks for a new window without the user, or through the context
menu: a popup, the default browser, or nothing at all, judged by the document that asks (a
foreign frame inside the panel is a foreign page)."""

import time

from harness.hosts import FOREIGN_HOST
from harness.page_scripts import page_call
from harness.scenario import Scenario

# New windows: who asks (the page in the main window, or the popup that page opened), how
# (a script on its own, in a loop of 20, or the user's real click on a button that calls
# window.open once), for what (a popup site, or a foreign site), and what comes of it: a popup,
# the default browser, or nothing at all. Played in order: the popup rows need the popup that
# the click row before them opened. The panel's own scripted windows are navigation.py's.
NEW_WINDOWS_TEXT = """
row                      from     by      address  outcome
foreign_loop_popup_site  foreign  script  social   nothing
foreign_loop_foreign     foreign  script  foreign  nothing
foreign_click_popup_site foreign  click   social   popup
popup_loop_foreign       popup    script  foreign  nothing
popup_loop_popup_site    popup    script  social   nothing
popup_click_foreign      popup    click   foreign  browser
"""
NEW_WINDOWS = [dict(zip(("row", "from", "by", "address", "outcome"), line.split()))
               for line in NEW_WINDOWS_TEXT.strip().splitlines()[1:]]


class HostileWindows(Scenario):
    def test_new_windows_without_the_users_action(self):
        program, main = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        panel.navigate(f"https://{FOREIGN_HOST}/pagina")
        foreign = self.sites.wait_doc(host=FOREIGN_HOST, path="/pagina", frame="top")
        foreign.wait_event("load")
        callers = {"foreign": (foreign, main)}
        addresses = {"social": "https://facebook.com/janela",
                     "foreign": f"https://{FOREIGN_HOST}/janela"}
        for case in NEW_WINDOWS:
            with self.subTest(row=case["row"]):
                doc, window = callers[case["from"]]
                address = addresses[case["address"]]
                before_windows = sorted(w.role() for w in program.windows() if w.mapped())
                before_opened = len(self.home.opened())
                since = self.sites.mark()
                if case["by"] == "script":
                    got = doc.eval(page_call("open_loop", address))
                    self.assertEqual(got, 0, "the page got window handles")
                else:
                    doc.eval(page_call("open_button", [address]))
                    self.click_element(window, doc, "#e2e-open")
                if case["outcome"] == "popup":
                    popup_window = self.window_labelled(program, "popup-0")
                    popup = self.sites.wait_doc(host="facebook.com", path="/janela", frame="top")
                    popup.wait_event("load")
                    callers["popup"] = (popup, popup_window)
                elif case["outcome"] == "browser":
                    self.wait_for(lambda: len(self.home.opened()) > before_opened, 10,
                                  "the address handed to the default browser")
                    self.assertEqual(self.home.opened()[-1]["uris"], [address])
                time.sleep(1.5)  # what a denied request might have set off has had time to show
                after_windows = sorted(w.role() for w in program.windows() if w.mapped())
                expected_windows = before_windows + (["popup-0"] if case["outcome"] == "popup"
                                                     else [])
                self.assertEqual(after_windows, sorted(expected_windows))
                self.assertEqual(len(self.home.opened()),
                                 before_opened + (case["outcome"] == "browser"))
                # Nothing was even requested from the sites, but the popup itself.
                requested = {r["host"] for r in self.sites.requests(since)}
                self.assertLessEqual(requested, {"facebook.com"} if case["outcome"] == "popup"
                                     else set())
        self.assertTrue(foreign.live(), "the foreign page stayed where it was")

    def test_a_foreign_frame_in_the_panel_gets_no_window_without_a_click(self):
        program, main, frames = self.start_on("/panel/frames")
        cross = self.sites.wait_doc(host=FOREIGN_HOST, path="/frame-child", frame="child")
        cross.wait_event("load")
        windows = sorted(w.role() for w in program.windows() if w.mapped())
        opened = len(self.home.opened())
        since = self.sites.mark()
        for address in ("https://facebook.com/janela", f"https://{FOREIGN_HOST}/janela"):
            with self.subTest(address=address):
                self.assertEqual(cross.eval(page_call("open_loop", address)), 0,
                                 "the frame got window handles")
        # As a page would after its own request comes back, with no click anywhere.
        cross.eval("fetch('/_e2e/echo').then(() => window.open("
                   f"'https://{FOREIGN_HOST}/janela-depois')); null")
        time.sleep(2)
        self.assertEqual(sorted(w.role() for w in program.windows() if w.mapped()), windows)
        self.assertEqual(len(self.home.opened()), opened, "handed to the default browser")
        self.assertEqual(self.sites.requests(since), [], "requested from the sites")
        self.assertTrue(frames.live(), "the panel stayed")

        # The user's click in the frame: the foreign address goes to the default browser.
        address = f"https://{FOREIGN_HOST}/janela-clique"
        cross.eval(page_call("open_button", [address]))
        self.click_in_frame(main, frames, "#frame-cross", cross, "#e2e-open")
        self.wait_for(lambda: len(self.home.opened()) > opened, 10,
                      "the address handed to the default browser")
        self.assertEqual(self.home.opened()[-1]["uris"], [address])

    def menu_first_item(self, click):
        """Opens the context menu with `click` (a right click) and takes its first item."""
        click()
        time.sleep(1)
        self.screen.press("Down")
        self.screen.press("Return")
        time.sleep(2)

    def test_open_link_from_the_menu_goes_where_a_click_goes(self):
        program, main, frames = self.start_on("/panel/frames")
        cross = self.sites.wait_doc(host=FOREIGN_HOST, path="/frame-child", frame="child")
        cross.wait_event("load")
        since = self.sites.mark()
        # A link inside the foreign frame: a click would move the frame, which the menu cannot
        # do; whatever it offers, the panel stays in the main window.
        frame_link = f"https://{FOREIGN_HOST}/link-do-quadro"
        cross.eval(page_call("frame_link", frame_link))
        self.menu_first_item(lambda: self.click_in_frame(main, frames, "#frame-cross", cross,
                                                         "#e2e-link", button=3))
        self.world.screenshot("menu-frame-link")
        self.assertTrue(frames.live(), "the panel was replaced")
        self.assertEqual(self.sites.requests(since, host=FOREIGN_HOST, path="/link-do-quadro"),
                         [], "the frame's link was loaded")

        # An SVG link of the panel to a foreign site: the default browser, as a left click.
        svg_link = f"https://{FOREIGN_HOST}/link-svg"
        frames.eval(page_call("svg_link", svg_link))
        opened = len(self.home.opened())
        self.menu_first_item(lambda: self.click_element(main, frames, "#e2e-svg-rect", button=3))
        self.wait_for(lambda: len(self.home.opened()) > opened, 10,
                      "the SVG link handed to the default browser")
        self.assertEqual(self.home.opened()[-1]["uris"], [svg_link])
        self.assertTrue(frames.live(), "the panel was replaced")
        self.assertEqual(self.sites.requests(since, host=FOREIGN_HOST, path="/link-svg"), [],
                         "the SVG link was loaded in the window")
